/*
 * Turns raw stream pieces into chat events: bytes pass the UTF-8 check, then the line splitter,
 * then the event parser, whose data is decoded and handed to the sink. Pieces must be fed in
 * stream order. At the end, finish flushes the same stages in that order.
 */
#include "dorvo/chat/stream/chat_stream_pipeline.h"

#include "content_event_shortcut.h"

namespace dorvo::chat {

ChatStreamPipeline::ChatStreamPipeline(ChatStreamOptions options, EventSink onEvent, ChatStreamErrorLog log)
    : m_parser(options)
    , m_onEvent(std::move(onEvent))
    , m_log(std::move(log))
{
}

void ChatStreamPipeline::deliver(std::string_view data)
{
    if (m_stopped)
        return;
    // The UTF-8 check has passed every byte of the data.
    m_onEvent(detail::decodeValidUtf8(data, m_log));
}

void ChatStreamPipeline::feedText(std::string_view text)
{
    m_lines.feed(text, [this](std::string_view part, bool lineEnds) {
        if (!m_stopped)
            m_parser.feed(part, lineEnds, [this](std::string_view data) { deliver(data); });
    });
}

void ChatStreamPipeline::feed(std::string_view piece)
{
    if (m_stopped)
        return;
    m_utf8.feed(piece, [this](std::string_view text) {
        if (!m_stopped)
            feedText(text);
    });
}

void ChatStreamPipeline::finish()
{
    if (m_stopped)
        return;
    // Goes first because it throws when the stream ends inside a character, before the later
    // stages can deliver a last event.
    m_utf8.finish();
    const auto deliverData = [this](std::string_view data) { deliver(data); };
    m_lines.finish([&](std::string_view part, bool lineEnds) {
        if (!m_stopped)
            m_parser.feed(part, lineEnds, deliverData);
    });
    if (!m_stopped)
        m_parser.finish(deliverData);
}

}  // namespace dorvo::chat
