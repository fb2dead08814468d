#pragma once

#include <string_view>

namespace dorvo::chat {

/// Splits text into lines that end at "\n", "\r\n" or "\r" (the terminators are dropped), even
/// when a "\r\n" is cut between two pieces. It keeps no text: each line reaches the sink as one
/// or more parts, `sink(std::string_view part, bool lineEnds)`, so a line that never ends cannot
/// make it grow; the next stage decides what of a line it keeps.
class LineSplitter {
public:
    template <typename Sink>
    void feed(std::string_view text, Sink &&sink)
    {
        const char *const begin = text.data();
        const char *const end = begin + text.size();
        const char *at = begin;
        if (m_afterCarriageReturn && at != end) {
            m_afterCarriageReturn = false;
            if (*at == '\n')
                ++at;
        }
        while (at != end) {
            const char *stop = at;
            // Control characters are rare in an answer: one comparison rules out most bytes.
            while (stop != end && (static_cast<unsigned char>(*stop) > '\r' || (*stop != '\n' && *stop != '\r')))
                ++stop;
            if (stop == end) {
                m_lineOpen = true;
                sink(std::string_view(at, static_cast<std::size_t>(end - at)), false);
                return;
            }
            m_lineOpen = false;
            sink(std::string_view(at, static_cast<std::size_t>(stop - at)), true);
            if (*stop == '\r') {
                ++stop;
                if (stop == end)
                    m_afterCarriageReturn = true;
                else if (*stop == '\n')
                    ++stop;
            } else {
                ++stop;
            }
            at = stop;
        }
    }

    /// The end of the text: a last line without a terminator still ends as a line.
    template <typename Sink>
    void finish(Sink &&sink)
    {
        if (m_lineOpen) {
            m_lineOpen = false;
            sink(std::string_view(), true);
        }
    }

private:
    bool m_afterCarriageReturn = false;
    bool m_lineOpen = false;
};

}  // namespace dorvo::chat
