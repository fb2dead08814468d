#pragma once

#include "dorvo/chat/stream/chat_stream_options.h"

#include <QtGlobal>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dorvo::chat {

/// The parser's state error: an event's data grew past the limit.
class SseStateError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// One dispatched server-sent event: its data lines joined with "\n" (UTF-8). The event name
/// and id are read but not carried.
struct SseEvent {
    std::string data;
    friend bool operator==(const SseEvent &, const SseEvent &) = default;
};

/// Server-sent events from lines. Lines may come in parts (LineSplitter) whose bytes hold whole
/// UTF-8 code points (Utf8Check). Of a line it keeps only the value of a "data" field: a comment,
/// another field or a field name longer than "data" is skipped as it arrives, and a data value
/// fails the parse as soon as the event's data passes `maxEventSize` UTF-16 units, before its
/// line has ended.
class SseEventParser {
public:
    explicit SseEventParser(ChatStreamOptions options = {});

    /// A part of a line; `lineEnds` when the line ends after it. Calls `sink(std::string_view
    /// data)` for an event that an empty line dispatches; the view is valid during the call only.
    /// Throws SseStateError ("SSE event exceeded <limit> bytes").
    template <typename Sink>
    void feed(std::string_view part, bool lineEnds, Sink &&sink)
    {
        if (!part.empty())
            take(part);
        if (lineEnds && endLine()) {
            sink(std::string_view(m_data));
            clearPending();
        }
    }

    /// One whole line.
    template <typename Sink>
    void parseLine(std::string_view line, Sink &&sink)
    {
        feed(line, true, sink);
    }

    /// The end of input: pending data lines become a last event.
    template <typename Sink>
    void finish(Sink &&sink)
    {
        if (m_state != State::LineStart)
            endLine();
        if (m_lines > 0) {
            sink(std::string_view(m_data));
            clearPending();
        }
    }

    /// The end-of-event step: the pending data lines as an event, or nothing without any.
    std::optional<SseEvent> dispatch();

    /// UTF-16 units of the pending data.
    qint64 pendingSize() const { return m_size; }
    /// Bytes held for the pending event (grows only with data values).
    std::size_t pendingBytes() const { return m_data.size(); }

private:
    enum class State { LineStart, Name, ValueSpace, Value, Skip };

    void take(std::string_view part);
    void appendValue(std::string_view value);
    void startDataLine();
    // Ends the current line; true when it was the empty line that dispatches an event with data.
    bool endLine();
    void clearPending();

    std::optional<qint64> m_maxEventSize;
    State m_state = State::LineStart;
    int m_nameMatched = 0;
    bool m_firstLine = true;
    std::string m_data;
    qint64 m_lines = 0;
    qint64 m_size = 0;
};

}  // namespace dorvo::chat
