#include "dorvo/chat/stream/utf8_check.h"

#include <cstring>

namespace dorvo::chat {

namespace {

// The length of the sequence a lead byte starts, 0 for a byte that cannot lead; with the range
// its second byte must lie in, which rules out overlong forms, surrogates and values past U+10FFFF.
struct Lead {
    int length;
    unsigned char low;
    unsigned char high;
};

constexpr Lead leadOf(unsigned char byte)
{
    if (byte < 0x80)
        return {1, 0, 0};
    if (byte < 0xC2)
        return {0, 0, 0};
    if (byte < 0xE0)
        return {2, 0x80, 0xBF};
    if (byte == 0xE0)
        return {3, 0xA0, 0xBF};
    if (byte == 0xED)
        return {3, 0x80, 0x9F};
    if (byte < 0xF0)
        return {3, 0x80, 0xBF};
    if (byte == 0xF0)
        return {4, 0x90, 0xBF};
    if (byte < 0xF4)
        return {4, 0x80, 0xBF};
    if (byte == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

bool continues(unsigned char byte, int index, const Lead &lead)
{
    if (index == 1)
        return byte >= lead.low && byte <= lead.high;
    return byte >= 0x80 && byte <= 0xBF;
}

}  // namespace

void Utf8Check::fail(std::uint64_t at) const
{
    throw Utf8FormatError("Malformed UTF-8 in the stream at byte " + std::to_string(at));
}

std::size_t Utf8Check::completeOpen(std::string_view piece)
{
    const Lead lead = leadOf(static_cast<unsigned char>(m_open[0]));
    std::size_t used = 0;
    while (m_openLength < m_openNeeded && used < piece.size()) {
        const auto byte = static_cast<unsigned char>(piece[used]);
        if (!continues(byte, m_openLength, lead))
            fail(m_offset + used);
        m_open[m_openLength++] = static_cast<char>(byte);
        ++used;
    }
    m_offset += used;
    return used;
}

std::size_t Utf8Check::checkWhole(std::string_view piece, std::size_t start, std::optional<std::uint64_t> &faultAt)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(piece.data());
    const std::size_t size = piece.size();
    std::size_t i = start;
    while (i < size) {
        // Most of an answer is ASCII: skip eight such bytes at a time.
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= size)
            break;
        const unsigned char byte = bytes[i];
        if (byte < 0x80) {
            ++i;
            continue;
        }
        const Lead lead = leadOf(byte);
        if (lead.length == 0) {
            faultAt = m_offset + (i - start);
            return i;
        }
        const std::size_t available = std::min<std::size_t>(lead.length, size - i);
        for (std::size_t k = 1; k < available; ++k) {
            if (!continues(bytes[i + k], static_cast<int>(k), lead)) {
                faultAt = m_offset + (i - start) + k;
                return i;
            }
        }
        if (available < static_cast<std::size_t>(lead.length)) {
            // The rest of this character comes with the next piece.
            std::memcpy(m_open, bytes + i, available);
            m_openLength = static_cast<int>(available);
            m_openNeeded = lead.length;
            m_offset += size - start;
            return i;
        }
        i += lead.length;
    }
    m_offset += size - start;
    return size;
}

void Utf8Check::finish()
{
    if (m_openLength > 0)
        throw Utf8FormatError("Unfinished UTF-8 sequence at the end of the stream (byte " +
                              std::to_string(m_offset - m_openLength) + ")");
}

qint64 utf16Length(std::string_view utf8)
{
    // Every byte but a continuation byte starts a code point; a four-byte lead starts one that
    // needs a surrogate pair.
    qint64 units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    return units;
}

}  // namespace dorvo::chat
