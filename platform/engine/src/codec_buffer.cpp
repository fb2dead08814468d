/*
 * Turns value trees into tagged little-endian bytes and back. The writer recurses over a value and
 * appends to one buffer; the reader recurses over the type bytes with one position and one lasting
 * error, and its reads pass through a bounds check before they touch the data. Padding is counted
 * from the start of the buffer, envelope bytes included, so both sides must count from the same
 * first byte.
 */
#include "codec_buffer.h"

#include <dorvo/engine/standard_codec.h>

#include <QtEndian>

#include <cstring>
#include <limits>

namespace dorvo::engine::detail {

namespace {

// Sizes up to 253 are their own single byte; these two values instead announce a 16-bit or 32-bit
// size that follows.
constexpr std::uint8_t kSize16 = 254;
constexpr std::uint8_t kSize32 = 255;

}  // namespace

template <typename T>
void ByteWriter::writeLittleEndian(T value)
{
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    m_bytes.append(raw, sizeof(T));
}

void ByteWriter::writeSize(std::uint32_t size)
{
    // For example 253 is one byte, 300 becomes 254, 0x2C, 0x01, and 70000 becomes 255 and four
    // more bytes.
    if (size < kSize16) {
        writeByte(static_cast<std::uint8_t>(size));
    } else if (size <= std::numeric_limits<std::uint16_t>::max()) {
        writeByte(kSize16);
        writeLittleEndian(static_cast<std::uint16_t>(size));
    } else {
        writeByte(kSize32);
        writeLittleEndian(size);
    }
}

void ByteWriter::writeAlignment(int alignment)
{
    // At 13 bytes with alignment 8 the remainder is 5, so 3 zeros bring the buffer to 16.
    const auto remainder = m_bytes.size() % alignment;
    if (remainder != 0)
        m_bytes.append(alignment - remainder, '\0');
}

void ByteWriter::writeValue(const EncodableValue &value)
{
    const auto type = [this](WireType t) { writeByte(static_cast<std::uint8_t>(t)); };
    if (value.isNull()) {
        type(WireType::Null);
    } else if (const bool *b = value.getIf<bool>()) {
        type(*b ? WireType::True : WireType::False);
    } else if (const qint64 *i = value.getIf<qint64>()) {
        type(WireType::Int64);
        writeLittleEndian(*i);
    } else if (const double *d = value.getIf<double>()) {
        type(WireType::Float64);
        // The padding comes after the type byte: a lone double has its type at offset 0, zeros at
        // 1 to 7 and its value at 8. readValue skips it in the same order.
        writeAlignment(8);
        writeLittleEndian(*d);
    } else if (const QString *s = value.getIf<QString>()) {
        const QByteArray utf8 = s->toUtf8();
        type(WireType::String);
        // The size counts UTF-8 bytes, not characters, so the text is converted first.
        writeSize(static_cast<std::uint32_t>(utf8.size()));
        m_bytes.append(utf8);
    } else if (const QByteArray *bytes = value.getIf<QByteArray>()) {
        type(WireType::Bytes);
        writeSize(static_cast<std::uint32_t>(bytes->size()));
        m_bytes.append(*bytes);
    } else if (const EncodableList *list = value.getIf<EncodableList>()) {
        type(WireType::List);
        writeSize(static_cast<std::uint32_t>(list->size()));
        for (const EncodableValue &item : *list)
            writeValue(item);
    } else if (const EncodableMap *map = value.getIf<EncodableMap>()) {
        type(WireType::Map);
        // Counts entries, not values: two values follow for each one.
        writeSize(static_cast<std::uint32_t>(map->size()));
        for (const auto &[key, item] : *map) {
            writeValue(key);
            writeValue(item);
        }
    }
}

void ByteReader::fail(const QString &reason)
{
    // The reason must not be empty, since failed() goes by this text.
    if (m_error.isEmpty())
        m_error = reason;
}

bool ByteReader::require(qsizetype count, const char *what)
{
    if (failed())
        return false;
    // Compares with what is left instead of adding to the position, which could overflow. A 32-bit
    // size can turn negative where qsizetype has 32 bits, so that is refused too.
    if (count < 0 || count > m_bytes.size() - m_position) {
        fail(QStringLiteral("truncated %1 at offset %2").arg(QLatin1String(what)).arg(m_position));
        return false;
    }
    return true;
}

template <typename T>
T ByteReader::readLittleEndian()
{
    if (!require(sizeof(T), "number"))
        return T{};
    const T value = qFromLittleEndian<T>(m_bytes.constData() + m_position);
    m_position += sizeof(T);
    return value;
}

std::uint8_t ByteReader::readByte()
{
    if (!require(1, "type byte"))
        return 0;
    return static_cast<std::uint8_t>(m_bytes.at(m_position++));
}

std::uint32_t ByteReader::readSize()
{
    // After a failure this is 0, which reads as size 0; the caller's next require then reports the
    // failure.
    const std::uint8_t first = readByte();
    if (first < kSize16)
        return first;
    if (first == kSize16)
        return readLittleEndian<std::uint16_t>();
    return readLittleEndian<std::uint32_t>();
}

bool ByteReader::readAlignment(int alignment)
{
    const auto remainder = m_position % alignment;
    if (remainder == 0)
        return true;
    if (!require(alignment - remainder, "padding"))
        return false;
    m_position += alignment - remainder;
    return true;
}

EncodableValue ByteReader::readList(int depth)
{
    const std::uint32_t count = readSize();
    // Every element takes at least one byte: a count beyond what is left is a lie, not a reason
    // to reserve memory for it.
    if (!require(count, "list"))
        return {};
    EncodableList list;
    list.reserve(count);
    for (std::uint32_t i = 0; i < count && !failed(); ++i)
        list.push_back(readValue(depth + 1));
    return failed() ? EncodableValue() : EncodableValue(std::move(list));
}

EncodableValue ByteReader::readMap(int depth)
{
    const std::uint32_t count = readSize();
    // An entry takes at least two bytes, one for the key and one for the value. Widening before
    // the multiplication keeps a 64-bit qsizetype from wrapping: 0x80000000 entries would
    // otherwise ask for 0 bytes.
    if (!require(static_cast<qsizetype>(count) * 2, "map"))
        return {};
    EncodableMap map;
    for (std::uint32_t i = 0; i < count && !failed(); ++i) {
        // Read in separate statements because C++ does not fix the order in which call arguments
        // are evaluated, and the key comes first on the wire.
        EncodableValue key = readValue(depth + 1);
        EncodableValue value = readValue(depth + 1);
        // A repeated key overwrites the earlier value, so the map can end up smaller than the
        // count.
        map.insert(std::move(key), std::move(value));
    }
    return failed() ? EncodableValue() : EncodableValue(std::move(map));
}

EncodableValue ByteReader::readValue(int depth)
{
    // The outermost value has depth 0, so depth 128 is still read and 129 is refused. This bounds
    // the recursion, and with it the stack, whatever the input holds.
    if (depth > StandardMessageCodec::kMaxDepth) {
        fail(QStringLiteral("nesting deeper than %1").arg(StandardMessageCodec::kMaxDepth));
        return {};
    }
    const qsizetype typeOffset = m_position;
    const std::uint8_t type = readByte();
    // Needed because a failed readByte returns 0, which is also the type byte of null.
    if (failed())
        return {};
    switch (static_cast<WireType>(type)) {
    case WireType::Null:
        return {};
    case WireType::True:
        return true;
    case WireType::False:
        return false;
    // Accepted on input only: writeValue sends integers as Int64.
    case WireType::Int32:
        return readLittleEndian<qint32>();
    case WireType::Int64:
        return readLittleEndian<qint64>();
    case WireType::Float64:
        if (!readAlignment(8))
            return {};
        return readLittleEndian<double>();
    case WireType::String:
    case WireType::Bytes: {
        const std::uint32_t size = readSize();
        if (!require(size, "string or bytes"))
            return {};
        const char *start = m_bytes.constData() + m_position;
        m_position += size;
        // Strings convert straight from the message; a copy of their bytes would be thrown away.
        if (static_cast<WireType>(type) == WireType::Bytes)
            return QByteArray(start, size);
        // Malformed UTF-8 does not fail the read; Qt puts replacement characters in its place.
        return QString::fromUtf8(start, size);
    }
    case WireType::List:
        return readList(depth);
    case WireType::Map:
        return readMap(depth);
    }
    // Reached by type bytes without a case, such as 5. The offset was saved before the byte was
    // consumed, so the message points at the byte itself.
    fail(QStringLiteral("unknown type %1 at offset %2").arg(type).arg(typeOffset));
    return {};
}

}  // namespace dorvo::engine::detail
