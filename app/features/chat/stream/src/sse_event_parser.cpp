#include "dorvo/chat/stream/sse_event_parser.h"

#include "dorvo/chat/stream/utf8_check.h"

namespace dorvo::chat {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kData = "data";

// The UTF-8 length of a white-space code point at the start of `text`, or 0. The set is the one
// a value's leading white space is trimmed by: U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
std::size_t whiteSpaceLength(std::string_view text)
{
    const auto at = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
    const unsigned char first = at(0);
    if (first == ' ' || (first >= 0x09 && first <= 0x0D))
        return 1;
    if (first == 0xC2)
        return at(1) == 0x85 || at(1) == 0xA0 ? 2 : 0;
    if (first == 0xE1)
        return at(1) == 0x9A && at(2) == 0x80 ? 3 : 0;
    if (first == 0xE2) {
        if (at(1) == 0x80) {
            const unsigned char third = at(2);
            return (third >= 0x80 && third <= 0x8A) || third == 0xA8 || third == 0xA9 || third == 0xAF ? 3 : 0;
        }
        return at(1) == 0x81 && at(2) == 0x9F ? 3 : 0;
    }
    if (first == 0xE3)
        return at(1) == 0x80 && at(2) == 0x80 ? 3 : 0;
    if (first == 0xEF)
        return at(1) == 0xBB && at(2) == 0xBF ? 3 : 0;
    return 0;
}

}  // namespace

SseEventParser::SseEventParser(ChatStreamOptions options)
    : m_maxEventSize(options.maxEventSize)
{
}

void SseEventParser::take(std::string_view part)
{
    std::size_t i = 0;
    if (m_state == State::LineStart) {
        if (m_firstLine) {
            m_firstLine = false;
            if (part.starts_with(kByteOrderMark)) {
                i = kByteOrderMark.size();
                if (i == part.size())
                    return;
            }
        }
        if (part[i] == ':') {
            m_state = State::Skip;
            return;
        }
        m_state = State::Name;
        m_nameMatched = 0;
    }
    while (i < part.size()) {
        switch (m_state) {
        case State::Name: {
            const char c = part[i];
            if (c == ':') {
                // Field names compare exactly: "data" only, no case folding, no trimming.
                if (m_nameMatched == static_cast<int>(kData.size())) {
                    startDataLine();
                    m_state = State::ValueSpace;
                } else {
                    m_state = State::Skip;
                }
                ++i;
            } else if (m_nameMatched < static_cast<int>(kData.size()) && c == kData[m_nameMatched]) {
                ++m_nameMatched;
                ++i;
            } else {
                // "event", "id" and every other field have no effect on the events.
                m_state = State::Skip;
            }
            break;
        }
        case State::ValueSpace: {
            const std::size_t space = whiteSpaceLength(part.substr(i));
            if (space == 0)
                m_state = State::Value;
            else
                i += space;
            break;
        }
        case State::Value:
            appendValue(part.substr(i));
            return;
        case State::Skip:
        case State::LineStart:
            return;
        }
    }
}

void SseEventParser::startDataLine()
{
    if (m_lines > 0)
        m_data.push_back('\n');
    ++m_lines;
    // The separators are not counted as data, so a flood of empty data lines is bounded here:
    // there can be no more lines than the limit has units.
    if (m_maxEventSize && m_lines > *m_maxEventSize)
        throw SseStateError("SSE event exceeded " + std::to_string(*m_maxEventSize) + " bytes");
}

void SseEventParser::appendValue(std::string_view value)
{
    m_size += utf16Length(value);
    // Checked before the bytes are kept: an endless data line fails once it passes the limit.
    if (m_maxEventSize && m_size > *m_maxEventSize)
        throw SseStateError("SSE event exceeded " + std::to_string(*m_maxEventSize) + " bytes");
    m_data.append(value);
}

bool SseEventParser::endLine()
{
    const State state = m_state;
    m_state = State::LineStart;
    m_firstLine = false;
    if (state == State::LineStart)
        return m_lines > 0;
    if (state == State::Name && m_nameMatched == static_cast<int>(kData.size()))
        startDataLine();  // "data" without a colon: an empty data line
    return false;
}

void SseEventParser::clearPending()
{
    m_data.clear();
    m_lines = 0;
    m_size = 0;
}

std::optional<SseEvent> SseEventParser::dispatch()
{
    if (m_lines == 0)
        return std::nullopt;
    SseEvent event{std::move(m_data)};
    m_data = std::string();
    m_lines = 0;
    m_size = 0;
    return event;
}

}  // namespace dorvo::chat
