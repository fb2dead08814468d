#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace dorvo::chat {

/// One citation tag in a run of answer text: the whole match [start, end), which includes a
/// "【" prefix when one stands before the tag on its line, and the tag's digits.
struct CitationTagMatch {
    qsizetype start = 0;
    qsizetype end = 0;
    QString number;

    bool operator==(const CitationTagMatch &) const = default;
};

/// The citation tags of `text` in order: one or more decimal digits in square brackets. A "【"
/// after the previous tag on the same line makes the match start there, so everything from the
/// "【" up to the nearest tag is replaced together with the tag.
std::vector<CitationTagMatch> findCitationTags(QStringView text);

/// The tag's number as a decimal integer; 0 when it does not parse.
int citationNumber(QStringView digits);

}  // namespace dorvo::chat
