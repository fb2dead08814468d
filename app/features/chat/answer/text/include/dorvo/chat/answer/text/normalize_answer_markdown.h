#pragma once

#include <QString>

namespace dorvo::chat {

/// Rewrites what the answer renderer cannot read: link and image titles are dropped, reference
/// definitions are removed and their reference links made inline, consecutive lines of links
/// only become separate paragraphs, and the whole text is trimmed. Linear in the text's length.
QString normalizeAnswerMarkdown(const QString &text);

/// Whether `c` is white space for trimming answers and stream texts (the set of `String.trim` in
/// the client's other builds: U+0009–U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000–U+200A,
/// U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF).
bool isTrimSpace(char32_t c);

/// `text` without that white space at both ends.
QString trimAnswerText(const QString &text);

}  // namespace dorvo::chat
