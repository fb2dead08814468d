#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace dorvo::highlight {

/// One highlighted stretch of a snippet, as highlight.js marks it with a span element.
struct HighlightSpan {
    /// Start in the snippet, in UTF-16 code units.
    qsizetype offset = 0;
    /// Length in UTF-16 code units (may be 0).
    qsizetype length = 0;
    /// The element's class attribute as highlight.js writes it: "hljs-keyword", "hljs-title
    /// function_" (the scope "title.function"), or "language-css" around an embedded language.
    QString classes;
    /// How many spans enclose this one (0 = outermost).
    int depth = 0;

    /// Where the span ends (exclusive).
    qsizetype end() const { return offset + length; }
    bool operator==(const HighlightSpan &other) const = default;
};

/// The spans of a snippet in document order: an enclosing span comes before the spans inside it.
using HighlightSpans = QList<HighlightSpan>;

/// What highlighting a snippet gave: its spans, or why there are none.
struct HighlightResult {
    /// True when the snippet was highlighted (an empty span list is a valid result).
    bool ok = false;
    /// The spans; empty when not ok.
    HighlightSpans spans;
    /// Why highlighting failed (for the log); empty when ok.
    QString error;

    /// A highlighted snippet.
    static HighlightResult success(HighlightSpans spans) { return {true, std::move(spans), {}}; }
    /// A failure with its reason.
    static HighlightResult failure(QString error) { return {false, {}, std::move(error)}; }
};

/// The scope of a class attribute ("hljs-title function_" gives "title.function"); empty for the
/// marker of an embedded language ("language-css") and anything else without the "hljs-" prefix.
QString scopeOfClasses(QStringView classes);

/// Reads highlight.js's HTML for `code` (span elements and escaped text) into spans. None when
/// the HTML is not of that form or its text differs from `code`, so offsets always fit the code.
std::optional<HighlightSpans> spansFromHtml(QStringView html, QStringView code);

/// Writes the spans over `code` as highlight.js's HTML (its escaping, its span elements).
QString spansToHtml(const HighlightSpans &spans, QStringView code);

}  // namespace dorvo::highlight
