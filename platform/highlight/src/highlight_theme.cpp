/*
 * Turns highlight spans into the flat format ranges a QTextLayout takes. Two tables map
 * highlight.js scopes to colours and font styles, one for dark and one for light, and become
 * hashes of text formats when a theme is first asked for. highlightFormats walks the spans in
 * order, looks up the format of each one's scope, lays it over that of the spans around it and
 * emits ranges that do not overlap. It relies on spans sorted by their start, with a depth that
 * tells their nesting.
 */
#include "dorvo/highlight/highlight_theme.h"

#include <vector>

namespace dorvo::highlight {

namespace {

// One scope's look. A flag that is false leaves the property unset instead of turning it off, so
// bold from an outer span carries into an inner one.
struct Entry {
    const char16_t *scope;
    QRgb color;  // 0: the colour stays as it is
    bool bold;
    bool italic;
    bool underline;
};

// The colours are those Dark+ and Light+ give the TextMate scopes that match each highlight.js
// scope: comment = comment, keyword = keyword/storage, built_in and type = support.type and
// entity.name.type, title.function = entity.name.function, attr = entity.other.attribute-name,
// subst = meta.template.expression (so the expression inside a template string is not string
// coloured), and so on. Scopes without an entry (operator, punctuation) keep the foreground.
// highlight.js's "attr" is an attribute name in HTML but a key in JSON, YAML and object literals;
// Light+ colours these differently, and keys take its JSON key colour, as keys are the more
// common case in answers.
// clang-format off
const Entry kDarkPlus[] = {
    {u"keyword", 0xFF569CD6, false, false, false},
    {u"built_in", 0xFF4EC9B0, false, false, false},
    {u"type", 0xFF4EC9B0, false, false, false},
    {u"literal", 0xFF569CD6, false, false, false},
    {u"number", 0xFFB5CEA8, false, false, false},
    {u"regexp", 0xFFD16969, false, false, false},
    {u"string", 0xFFCE9178, false, false, false},
    {u"subst", 0xFFD4D4D4, false, false, false},
    {u"symbol", 0xFF4FC1FF, false, false, false},
    {u"char.escape", 0xFFD7BA7D, false, false, false},
    {u"variable", 0xFF9CDCFE, false, false, false},
    {u"variable.language", 0xFF569CD6, false, false, false},
    {u"variable.constant", 0xFF4FC1FF, false, false, false},
    {u"property", 0xFF9CDCFE, false, false, false},
    {u"params", 0xFF9CDCFE, false, false, false},
    {u"title", 0xFFDCDCAA, false, false, false},
    {u"title.function", 0xFFDCDCAA, false, false, false},
    {u"title.class", 0xFF4EC9B0, false, false, false},
    {u"class", 0xFF4EC9B0, false, false, false},
    {u"function", 0xFFDCDCAA, false, false, false},
    {u"comment", 0xFF6A9955, false, false, false},
    {u"doctag", 0xFF569CD6, false, false, false},
    {u"meta", 0xFF569CD6, false, false, false},
    {u"meta.keyword", 0xFF569CD6, false, false, false},
    {u"meta.string", 0xFFCE9178, false, false, false},
    {u"tag", 0xFF808080, false, false, false},
    {u"name", 0xFF569CD6, false, false, false},
    {u"attr", 0xFF9CDCFE, false, false, false},
    {u"attribute", 0xFF9CDCFE, false, false, false},
    {u"selector-tag", 0xFFD7BA7D, false, false, false},
    {u"selector-id", 0xFFD7BA7D, false, false, false},
    {u"selector-class", 0xFFD7BA7D, false, false, false},
    {u"selector-attr", 0xFFD7BA7D, false, false, false},
    {u"selector-pseudo", 0xFFD7BA7D, false, false, false},
    {u"template-tag", 0xFFC586C0, false, false, false},
    {u"template-variable", 0xFFC586C0, false, false, false},
    {u"section", 0xFF569CD6, true, false, false},
    {u"bullet", 0xFF6796E6, false, false, false},
    {u"code", 0xFFCE9178, false, false, false},
    {u"quote", 0xFF6A9955, false, false, false},
    {u"link", 0xFFCE9178, false, false, true},
    {u"addition", 0xFFB5CEA8, false, false, false},
    {u"deletion", 0xFFCE9178, false, false, false},
    {u"emphasis", 0, false, true, false},
    {u"strong", 0, true, false, false},
};

// Has the same scopes as the dark table. A scope added to just one of them would fall back to its
// parent, or to no format, in the other theme.
const Entry kLightPlus[] = {
    {u"keyword", 0xFF0000FF, false, false, false},
    {u"built_in", 0xFF267F99, false, false, false},
    {u"type", 0xFF267F99, false, false, false},
    {u"literal", 0xFF0000FF, false, false, false},
    {u"number", 0xFF098658, false, false, false},
    {u"regexp", 0xFF811F3F, false, false, false},
    {u"string", 0xFFA31515, false, false, false},
    {u"subst", 0xFF000000, false, false, false},
    {u"symbol", 0xFF0070C1, false, false, false},
    {u"char.escape", 0xFFEE0000, false, false, false},
    {u"variable", 0xFF001080, false, false, false},
    {u"variable.language", 0xFF0000FF, false, false, false},
    {u"variable.constant", 0xFF0070C1, false, false, false},
    {u"property", 0xFF001080, false, false, false},
    {u"params", 0xFF001080, false, false, false},
    {u"title", 0xFF795E26, false, false, false},
    {u"title.function", 0xFF795E26, false, false, false},
    {u"title.class", 0xFF267F99, false, false, false},
    {u"class", 0xFF267F99, false, false, false},
    {u"function", 0xFF795E26, false, false, false},
    {u"comment", 0xFF008000, false, false, false},
    {u"doctag", 0xFF0000FF, false, false, false},
    {u"meta", 0xFF0000FF, false, false, false},
    {u"meta.keyword", 0xFF0000FF, false, false, false},
    {u"meta.string", 0xFFA31515, false, false, false},
    {u"tag", 0xFF800000, false, false, false},
    {u"name", 0xFF800000, false, false, false},
    {u"attr", 0xFF0451A5, false, false, false},
    {u"attribute", 0xFFE50000, false, false, false},
    {u"selector-tag", 0xFF800000, false, false, false},
    {u"selector-id", 0xFF800000, false, false, false},
    {u"selector-class", 0xFF800000, false, false, false},
    {u"selector-attr", 0xFF800000, false, false, false},
    {u"selector-pseudo", 0xFF800000, false, false, false},
    {u"template-tag", 0xFFAF00DB, false, false, false},
    {u"template-variable", 0xFFAF00DB, false, false, false},
    {u"section", 0xFF800000, true, false, false},
    {u"bullet", 0xFF0451A5, false, false, false},
    {u"code", 0xFF800000, false, false, false},
    {u"quote", 0xFF0451A5, false, false, false},
    {u"link", 0xFFA31515, false, false, true},
    {u"addition", 0xFF098658, false, false, false},
    {u"deletion", 0xFFA31515, false, false, false},
    {u"emphasis", 0, false, true, false},
    {u"strong", 0, true, false, false},
};
// clang-format on

template <std::size_t N>
QHash<QString, QTextCharFormat> formatsOf(const Entry (&entries)[N])
{
    QHash<QString, QTextCharFormat> formats;
    for (const Entry &entry : entries) {
        QTextCharFormat format;
        // 0 can mark "no colour" because the real colours carry a full alpha byte: even black is
        // 0xFF000000.
        if (entry.color != 0)
            format.setForeground(QColor::fromRgba(entry.color));
        if (entry.bold)
            format.setFontWeight(QFont::Bold);
        if (entry.italic)
            format.setFontItalic(true);
        if (entry.underline)
            format.setFontUnderline(true);
        formats.insert(QString::fromUtf16(entry.scope), format);
    }
    return formats;
}

}  // namespace

HighlightTheme::HighlightTheme(bool dark, QColor foreground, QColor background, QHash<QString, QTextCharFormat> formats)
    : m_dark(dark)
    , m_foreground(foreground)
    , m_background(background)
    , m_formats(std::move(formats))
{
}

const HighlightTheme &HighlightTheme::forDark(bool dark)
{
    // Both themes are built on the first call, whichever is asked for, and live until the program
    // ends, so the returned reference can be kept. If threads race for the first call, one builds
    // and the others wait.
    static const HighlightTheme darkPlus(true, QColor::fromRgba(0xFFD4D4D4), QColor::fromRgba(0xFF1E1E1E), formatsOf(kDarkPlus));
    static const HighlightTheme lightPlus(false, QColor::fromRgba(0xFF000000), QColor::fromRgba(0xFFFFFFFF), formatsOf(kLightPlus));
    return dark ? darkPlus : lightPlus;
}

QTextCharFormat HighlightTheme::format(QStringView scope) const
{
    // Tries the full scope, then cuts the last part and tries again: "title.function.invoke" has
    // no entry, so "title.function" answers. "operator" has neither an entry nor a dot, so it ends
    // with an empty format.
    while (!scope.isEmpty()) {
        const auto it = m_formats.constFind(scope.toString());
        if (it != m_formats.constEnd())
            return *it;
        const qsizetype dot = scope.lastIndexOf(u'.');
        if (dot < 0)
            break;
        scope.truncate(dot);
    }
    return {};
}

// Flattens nested spans: a string from 0 to 10 with a subst from 3 to 7 gives the ranges 0 to 3 as
// string, 3 to 7 as subst and 7 to 10 as string again. Text outside the spans gets no range.
QList<QTextLayout::FormatRange> highlightFormats(const HighlightSpans &spans, bool dark)
{
    const HighlightTheme &theme = HighlightTheme::forDark(dark);
    QList<QTextLayout::FormatRange> ranges;
    auto add = [&ranges](qsizetype from, qsizetype to, const QTextCharFormat &format) {
        // Empty stretches come up when a child starts right where its parent does; text without a
        // format needs no range.
        if (to <= from || format.properties().isEmpty())
            return;
        if (!ranges.isEmpty()) {
            QTextLayout::FormatRange &last = ranges.last();
            // Joins neighbours that look alike: 0 to 3 and 3 to 5 in the same format become a
            // single range of length 5.
            if (last.start + last.length == from && last.format == format) {
                last.length += int(to - from);
                return;
            }
        }
        ranges.append({int(from), int(to - from), format});
    };

    struct Open {
        qsizetype end;
        int depth;
        QTextCharFormat format;  // merged over the spans around it
    };
    std::vector<Open> open;
    qsizetype at = 0;
    auto closeDownTo = [&](int depth) {
        // Spans at the same depth or deeper cannot contain the next one. The innermost goes first,
        // so its remaining text is added before the parent's text that follows it.
        while (!open.empty() && open.back().depth >= depth) {
            add(at, open.back().end, open.back().format);
            at = std::max(at, open.back().end);
            open.pop_back();
        }
    };
    for (const HighlightSpan &span : spans) {
        closeDownTo(span.depth);
        QTextCharFormat format = open.empty() ? QTextCharFormat() : open.back().format;
        // Text between the last position and this span still belongs to the enclosing span, so it
        // is added with that one's format before the new scope is merged in.
        add(at, span.offset, format);
        at = std::max(at, span.offset);
        // A merge replaces only the properties the scope sets: "strong" inside a "link" turns bold
        // and keeps the link's colour and underline. A scope without an entry changes nothing.
        format.merge(theme.format(scopeOfClasses(span.classes)));
        open.push_back({span.end(), span.depth, format});
    }
    // Depths start at 0, so this closes all that is still open and adds the tails.
    closeDownTo(0);
    return ranges;
}

}  // namespace dorvo::highlight
