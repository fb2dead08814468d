#pragma once

#include <dorvo/engine/encodable_value.h>

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace dorvo::engine::detail {

/// Type bytes of the standard message codec.
enum class WireType : std::uint8_t {
    Null = 0,
    True = 1,
    False = 2,
    Int32 = 3,
    Int64 = 4,
    Float64 = 6,
    String = 7,
    Bytes = 8,
    List = 12,
    Map = 13,
};

/// Appends values in the codec's wire form to a growing buffer.
class ByteWriter {
public:
    /// Writes one value with its type byte.
    void writeValue(const EncodableValue &value);
    /// Writes one raw byte (envelope markers).
    void writeByte(std::uint8_t byte) { m_bytes.append(static_cast<char>(byte)); }
    /// The bytes written so far.
    const QByteArray &bytes() const { return m_bytes; }

private:
    void writeSize(std::uint32_t size);
    void writeAlignment(int alignment);
    template <typename T>
    void writeLittleEndian(T value);

    QByteArray m_bytes;
};

/// Reads values in the codec's wire form; every read is checked against the buffer's end.
/// After the first failure all reads fail, so callers check once at the end.
class ByteReader {
public:
    explicit ByteReader(const QByteArray &bytes) : m_bytes(bytes) {}

    /// Reads one value; on failure returns null and marks the reader failed.
    EncodableValue readValue(int depth = 0);
    /// Reads one raw byte (envelope markers).
    std::uint8_t readByte();
    /// Whether every byte has been read.
    bool atEnd() const { return m_position == m_bytes.size(); }
    /// Whether a read failed.
    bool failed() const { return !m_error.isEmpty(); }
    /// Why the first read failed.
    const QString &error() const { return m_error; }
    /// Marks the reader failed (first reason wins).
    void fail(const QString &reason);

private:
    std::uint32_t readSize();
    bool readAlignment(int alignment);
    bool require(qsizetype count, const char *what);
    template <typename T>
    T readLittleEndian();
    EncodableValue readList(int depth);
    EncodableValue readMap(int depth);

    const QByteArray &m_bytes;
    qsizetype m_position = 0;
    QString m_error;
};

}  // namespace dorvo::engine::detail
