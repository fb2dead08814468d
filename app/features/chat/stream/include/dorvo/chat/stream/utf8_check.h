#pragma once

#include <QtGlobal>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dorvo::chat {

/// Malformed UTF-8 in the answer's body.
class Utf8FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Checks a byte stream as strict UTF-8 while it arrives, without decoding it: overlong forms,
/// encoded surrogates, code points above U+10FFFF, stray or missing continuation bytes and a
/// sequence left open at the end all fail. A byte-order mark is passed on like any other
/// character (the event parser decides about it). What it passes on always holds whole code
/// points, so later stages never see half a character.
class Utf8Check {
public:
    /// Checks `piece` and hands its whole code points to `sink(std::string_view)`: at most twice,
    /// first the character that an earlier piece left open, then the rest. Throws Utf8FormatError.
    template <typename Sink>
    void feed(std::string_view piece, Sink &&sink)
    {
        std::size_t start = 0;
        if (m_openLength > 0) {
            start = completeOpen(piece);
            if (m_openLength == m_openNeeded) {
                const std::string_view whole(m_open, m_openLength);
                m_openLength = 0;
                sink(whole);
            }
            if (start == piece.size())
                return;
        }
        const std::size_t end = checkWhole(piece, start);
        if (end > start)
            sink(piece.substr(start, end - start));
    }

    /// The end of the body: a sequence still open is malformed. Throws Utf8FormatError.
    void finish();

    /// Bytes checked so far.
    std::uint64_t offset() const { return m_offset; }

private:
    std::size_t completeOpen(std::string_view piece);
    // Checks from `start`, keeps an unfinished last sequence aside and returns where the whole
    // code points end.
    std::size_t checkWhole(std::string_view piece, std::size_t start);
    [[noreturn]] void fail(std::uint64_t at) const;

    char m_open[4] = {};
    int m_openLength = 0;
    int m_openNeeded = 0;
    std::uint64_t m_offset = 0;
};

/// UTF-16 code units of valid UTF-8 text: one per code point, two above U+FFFF.
qint64 utf16Length(std::string_view utf8);

}  // namespace dorvo::chat
