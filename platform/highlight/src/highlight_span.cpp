/*
 * Converts between the HTML that highlight.js writes and spans over the plain code. spansFromHtml
 * walks the HTML and the code in step and gives no result at the first place where they disagree;
 * spansToHtml rebuilds the HTML from such spans. Both use the same tag pieces and entity table, so
 * a change to these affects reading and writing alike. Spans stand in the order of their opening
 * tags, and their depth tells how many others enclose them.
 */
#include "dorvo/highlight/highlight_span.h"

#include <vector>

namespace dorvo::highlight {

namespace {

constexpr QStringView kOpen = u"<span class=\"";
constexpr QStringView kOpenEnd = u"\">";
constexpr QStringView kClose = u"</span>";

struct Entity {
    QStringView text;
    QChar character;
};

// The five characters highlight.js escapes, as it writes them.
constexpr Entity kEntities[] = {
    {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&#x27;", u'\''},
};

void appendEscaped(QString &out, QStringView text)
{
    for (QChar c : text) {
        bool escaped = false;
        for (const Entity &entity : kEntities) {
            if (c == entity.character) {
                out += entity.text;
                escaped = true;
                break;
            }
        }
        if (!escaped)
            out += c;
    }
}

}  // namespace

QString scopeOfClasses(QStringView classes)
{
    if (!classes.startsWith(u"hljs-"))
        return {};
    // highlight.js writes "a.b.c" as "hljs-a b_ c__": one underscore more for each deeper part.
    QString scope;
    // For example "hljs-title function_" loses its prefix, splits into "title" and "function_" and
    // gives "title.function".
    const auto parts = classes.mid(5).split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QStringView part = parts[i];
        while (part.endsWith(u'_') && i > 0)
            part.chop(1);
        if (i > 0)
            scope += u'.';
        scope += part;
    }
    return scope;
}

std::optional<HighlightSpans> spansFromHtml(QStringView html, QStringView code)
{
    HighlightSpans spans;
    // Indexes stay valid when an append moves the spans to new storage; pointers would not.
    std::vector<qsizetype> open;  // indexes into spans
    qsizetype at = 0;             // position in code
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html[i];
        if (c == u'<') {
            if (html.mid(i).startsWith(kClose)) {
                if (open.empty())
                    return std::nullopt;
                HighlightSpan &span = spans[open.back()];
                span.length = at - span.offset;
                open.pop_back();
                i += kClose.size();
                continue;
            }
            if (!html.mid(i).startsWith(kOpen))
                return std::nullopt;
            const qsizetype classStart = i + kOpen.size();
            const qsizetype classEnd = html.indexOf(kOpenEnd, classStart);
            if (classEnd < 0)
                return std::nullopt;
            // The length stays 0 until the closing tag is met. The depth is taken before this span
            // is pushed, so an outermost one has depth 0.
            spans.append({at, 0, html.mid(classStart, classEnd - classStart).toString(), int(open.size())});
            open.push_back(spans.size() - 1);
            i = classEnd + kOpenEnd.size();
            continue;
        }
        QChar character = c;
        qsizetype advance = 1;
        if (c == u'&') {
            // Still 0 after the loop means an ampersand that begins no known entity.
            advance = 0;
            for (const Entity &entity : kEntities) {
                if (html.mid(i).startsWith(entity.text)) {
                    character = entity.character;
                    advance = entity.text.size();
                    break;
                }
            }
            if (advance == 0)
                return std::nullopt;
        }
        // Offsets count characters of the code, not of the HTML: a span around "&lt;" alone gets
        // length 1.
        if (at >= code.size() || code[at] != character)
            return std::nullopt;
        ++at;
        i += advance;
    }
    if (!open.empty() || at != code.size())
        return std::nullopt;
    return spans;
}

QString spansToHtml(const HighlightSpans &spans, QStringView code)
{
    QString out;
    out.reserve(code.size() * 2);
    std::vector<qsizetype> ends;  // of the open spans
    qsizetype at = 0;
    auto closeUntil = [&](qsizetype depth) {
        while (qsizetype(ends.size()) > depth) {
            appendEscaped(out, code.mid(at, ends.back() - at));
            at = ends.back();
            out += kClose;
            ends.pop_back();
        }
    };
    for (const HighlightSpan &span : spans) {
        // A span of depth 2 leaves two open around it; deeper ones are siblings or their children
        // and must be closed before it, innermost first, so that the tags nest.
        closeUntil(span.depth);
        appendEscaped(out, code.mid(at, span.offset - at));
        at = span.offset;
        out += kOpen;
        out += span.classes;
        out += kOpenEnd;
        ends.push_back(span.end());
    }
    closeUntil(0);
    appendEscaped(out, code.mid(at));
    return out;
}

}  // namespace dorvo::highlight
