#pragma once

#include "dorvo/highlight/highlight_span.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextCharFormat>
#include <QTextLayout>

namespace dorvo::highlight {

/// The colours of highlighted code: Visual Studio Code's Dark+ (dark) or Light+ (light) theme,
/// carried over to highlight.js's scopes.
class HighlightTheme {
public:
    /// Dark+ when `dark`, otherwise Light+.
    static const HighlightTheme &forDark(bool dark);

    /// Whether this is the dark theme.
    bool isDark() const { return m_dark; }
    /// The colour of code outside every scope.
    QColor foreground() const { return m_foreground; }
    /// The editor background the colours were chosen for.
    QColor background() const { return m_background; }
    /// The format of a scope ("keyword", "title.function"): the most specific entry of the
    /// table that matches, dropping trailing parts ("title.function.invoke" falls back to
    /// "title.function", then "title"); an empty format when none does.
    QTextCharFormat format(QStringView scope) const;

private:
    HighlightTheme(bool dark, QColor foreground, QColor background, QHash<QString, QTextCharFormat> formats);

    bool m_dark;
    QColor m_foreground;
    QColor m_background;
    QHash<QString, QTextCharFormat> m_formats;
};

/// The formats of highlighted code as ranges over its text (UTF-16 offsets), ready for a
/// QTextCursor or QSyntaxHighlighter: the ranges do not overlap, nested scopes are merged over
/// the scopes around them, and text outside every coloured scope has no range.
QList<QTextLayout::FormatRange> highlightFormats(const HighlightSpans &spans, bool dark);

}  // namespace dorvo::highlight
