#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>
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
    /// first the character that an earlier piece left open, then the rest up to a fault, if any.
    /// Throws Utf8FormatError after handing on what came before the fault.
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
        std::optional<std::uint64_t> faultAt;
        const std::size_t end = checkWhole(piece, start, faultAt);
        // What comes before a fault still counts, so the outcome does not depend on where the
        // body was cut.
        if (end > start)
            sink(piece.substr(start, end - start));
        if (faultAt)
            fail(*faultAt);
    }

    /// The end of the body: a sequence still open is malformed. Throws Utf8FormatError.
    void finish();

    /// Bytes checked so far.
    std::uint64_t offset() const { return m_offset; }

private:
    std::size_t completeOpen(std::string_view piece);
    // Checks from `start`, keeps an unfinished last sequence aside and returns where the whole
    // code points end: at the first fault, whose offset it sets, if there is one.
    std::size_t checkWhole(std::string_view piece, std::size_t start, std::optional<std::uint64_t> &faultAt);
    [[noreturn]] void fail(std::uint64_t at) const;

    char m_open[4] = {};
    int m_openLength = 0;
    int m_openNeeded = 0;
    std::uint64_t m_offset = 0;
};

/// UTF-16 code units of valid UTF-8 text: one per code point, two above U+FFFF.
qint64 utf16Length(std::string_view utf8);

}  // namespace dorvo::chat
