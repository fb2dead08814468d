#pragma once

#include "dorvo/chat/stream/chat_stream_decoder.h"
#include "dorvo/chat/stream/chat_stream_options.h"
#include "dorvo/chat/stream/line_splitter.h"
#include "dorvo/chat/stream/sse_event_parser.h"
#include "dorvo/chat/stream/utf8_check.h"

#include <functional>
#include <string_view>

namespace dorvo::chat {

/// The answer's body from bytes to events, in the order of the stages: UTF-8 check, line
/// splitter, server-sent event parser, event decoder. Pieces may be cut anywhere; the events do
/// not depend on where.
class ChatStreamPipeline {
public:
    using EventSink = std::function<void(api::ChatStreamEventDto &&event)>;

    /// `onEvent` receives each decoded event; `log` the decoder's error reports.
    ChatStreamPipeline(ChatStreamOptions options, EventSink onEvent, ChatStreamErrorLog log = {});

    /// One piece of the body. Throws Utf8FormatError or SseStateError; once stopped, does nothing.
    void feed(std::string_view piece);
    /// The end of the body: an open UTF-8 sequence fails, a last line and a last event are
    /// delivered. Throws like feed.
    void finish();
    /// No further event is delivered, not even the rest of the current piece (the listener left).
    void stop() { m_stopped = true; }
    bool stopped() const { return m_stopped; }

    /// The parser, for a look at what it holds.
    const SseEventParser &parser() const { return m_parser; }

private:
    void deliver(std::string_view data);
    void feedText(std::string_view text);

    Utf8Check m_utf8;
    LineSplitter m_lines;
    SseEventParser m_parser;
    EventSink m_onEvent;
    ChatStreamErrorLog m_log;
    bool m_stopped = false;
};

}  // namespace dorvo::chat
