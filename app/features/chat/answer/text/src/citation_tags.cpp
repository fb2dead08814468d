/*
 * Finds citation tags in one left-to-right pass that remembers the first open "【" of the line, and
 * turns their digits into numbers.
 */
#include "dorvo/chat/answer/text/citation_tags.h"

namespace dorvo::chat {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

std::vector<CitationTagMatch> findCitationTags(QStringView text)
{
    std::vector<CitationTagMatch> tags;
    // The "【" that opens the prefix of the next tag on this line; -1 when there is none.
    qsizetype prefix = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')) {
            prefix = -1;
        } else if (c == QChar(0x3010)) {
            if (prefix < 0)
                prefix = i;
        } else if (c == QLatin1Char('[')) {
            qsizetype j = i + 1;
            while (j < text.size() && isAsciiDigit(text.at(j)))
                ++j;
            // After a failed tag the scan goes on right behind this bracket, so "[[1]" still
            // yields "[1]".
            if (j == i + 1 || j >= text.size() || text.at(j) != QLatin1Char(']'))
                continue;
            // In "a【b[12]" the prefix is 1, i is 3 and j is 6, giving the match [1, 7) with "12".
            tags.push_back({prefix >= 0 ? prefix : i, j + 1, text.mid(i + 1, j - i - 1).toString()});
            prefix = -1;
            i = j;
        }
    }
    return tags;
}

int citationNumber(QStringView digits)
{
    bool ok = false;
    // Digits beyond the range of int fail here too.
    const int number = digits.toInt(&ok, 10);
    return ok ? number : 0;
}

}  // namespace dorvo::chat
