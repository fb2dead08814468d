/*
 * Reads a flat content event straight from its JSON text, without building a document.
 * readContentEvent walks the object member by member through a Reader, which moves one cursor over
 * the text, and builds the event once the type has been matched to an enum value. Whatever falls
 * outside this narrow shape ends the walk with nothing, so no half-read event gets out.
 */
#include "content_event_shortcut.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace dorvo::chat::detail {

namespace {

using api::ChatStreamEventType;

// Holds pointers into the text it is given, so that text must outlive it. When string fails, the
// cursor may stand inside a token and `out` may hold part of the text, so reading can't go on from
// there.
class Reader {
public:
    explicit Reader(std::string_view text)
        : m_at(text.data())
        , m_end(text.data() + text.size())
    {
    }

    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }
    bool take(char c)
    {
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }
    bool atEnd() const { return m_at == m_end; }
    bool takeNull()
    {
        // The length is tested first so that memcmp can't read past the end. Text such as nullx
        // passes here, but the caller then finds neither a comma nor a closing brace.
        if (m_end - m_at < 4 || std::memcmp(m_at, "null", 4) != 0)
            return false;
        m_at += 4;
        return true;
    }

    // A JSON string after its opening quote, into `out`; false for anything the shortcut leaves
    // to the full reader (a raw control character, an escape it does not know, a lone surrogate).
    bool string(std::string &out)
    {
        out.clear();
        for (;;) {
            const char *run = m_at;
            // Eight bytes at a time while none is a quote, a backslash or a control character.
            while (m_end - m_at >= 8) {
                std::uint64_t word;
                std::memcpy(&word, m_at, 8);
                constexpr std::uint64_t ones = 0x0101010101010101ULL;
                constexpr std::uint64_t highs = 0x8080808080808080ULL;
                const std::uint64_t quote = word ^ (ones * '"');
                const std::uint64_t slash = word ^ (ones * '\\');
                // A quote or backslash byte is zero after its xor, and taking one from zero sets
                // the top bit; the last term does the same for bytes below 0x20. So 0x1F - 0x20
                // gives 0xFF and is flagged, while 0x41 - 0x20 gives 0x21 and is not. The `~`
                // masks drop bytes that already had the top bit, which keeps non-ASCII text on the
                // fast path. A borrow can flag a neighbour wrongly, but only in a word that holds
                // a real match.
                const std::uint64_t special =
                    ((quote - ones) & ~quote) | ((slash - ones) & ~slash) | ((word - ones * 0x20) & ~word);
                if (special & highs)
                    break;
                m_at += 8;
            }
            // Finds the exact stopping byte in a flagged word, and also covers the last bytes when
            // fewer than eight remain.
            while (m_at != m_end && *m_at != '"' && *m_at != '\\' && static_cast<unsigned char>(*m_at) >= 0x20)
                ++m_at;
            out.append(run, static_cast<std::size_t>(m_at - run));
            if (m_at == m_end || static_cast<unsigned char>(*m_at) < 0x20)
                return false;
            if (*m_at++ == '"')
                return true;
            if (!escape(out))
                return false;
        }
    }

private:
    bool hex4(std::uint32_t &value)
    {
        if (m_end - m_at < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *m_at++;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    bool escape(std::string &out)
    {
        if (m_at == m_end)
            return false;
        switch (*m_at++) {
        case '"': out.push_back('"'); return true;
        case '\\': out.push_back('\\'); return true;
        case '/': out.push_back('/'); return true;
        case 'b': out.push_back('\b'); return true;
        case 'f': out.push_back('\f'); return true;
        case 'n': out.push_back('\n'); return true;
        case 'r': out.push_back('\r'); return true;
        case 't': out.push_back('\t'); return true;
        case 'u': break;
        default: return false;
        }
        std::uint32_t code = 0;
        if (!hex4(code))
            return false;
        // A low surrogate is valid only after a high one, where the branch below consumes it, so
        // one met here stands alone.
        if (code >= 0xDC00 && code <= 0xDFFF)
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        return true;
    }

    const char *m_at;
    const char *m_end;
};

// Matches exactly and with case, on text whose escapes are already decoded.
std::optional<ChatStreamEventType> contentType(std::string_view wire)
{
    if (wire == "TEXT_CHUNK")
        return ChatStreamEventType::TEXT_CHUNK;
    if (wire == "END")
        return ChatStreamEventType::END;
    if (wire == "THREAD_CREATED")
        return ChatStreamEventType::THREAD_CREATED;
    if (wire == "THREAD_TITLE")
        return ChatStreamEventType::THREAD_TITLE;
    if (wire == "ERROR")
        return ChatStreamEventType::ERROR;
    return std::nullopt;
}

}  // namespace

std::optional<api::ChatStreamEventDto> readContentEvent(std::string_view data)
{
    Reader reader(data);
    reader.skipSpace();
    if (!reader.take('{'))
        return std::nullopt;
    std::string key;
    std::string value;
    // A later member of the same name wins, as in the full reading.
    std::optional<std::string> type;
    std::optional<std::string> content;
    // The first member is read without trying for a closing brace, so {} gives nothing. A trailing
    // comma fails too, since a quote must follow every comma.
    bool first = true;
    for (;;) {
        reader.skipSpace();
        if (!first) {
            if (reader.take('}'))
                break;
            if (!reader.take(','))
                return std::nullopt;
            reader.skipSpace();
        }
        first = false;
        if (!reader.take('"') || !reader.string(key))
            return std::nullopt;
        reader.skipSpace();
        if (!reader.take(':'))
            return std::nullopt;
        reader.skipSpace();
        const bool isType = key == "type";
        const bool isContent = key == "content";
        // A null content undoes an earlier one: {"type":"END","content":"a","content":null} ends
        // with empty text. A null under another name is skipped.
        if (reader.takeNull()) {
            if (isType)
                return std::nullopt;
            if (isContent)
                content.reset();
            continue;
        }
        // Numbers, booleans, arrays and objects stop the shortcut here, even under a name it would
        // otherwise ignore.
        if (!reader.take('"') || !reader.string(value))
            return std::nullopt;
        if (isType)
            type = value;
        else if (isContent)
            content = value;
    }
    reader.skipSpace();
    if (!reader.atEnd() || !type)
        return std::nullopt;
    const auto kind = contentType(*type);
    if (!kind)
        return std::nullopt;
    api::ChatStreamEventContentDtoBuilder builder;
    // Absent and null content both become an empty string.
    builder.setType(*kind).setContent(content ? std::move(*content) : std::string());
    return api::ChatStreamEventDto(builder.build());
}

}  // namespace dorvo::chat::detail
