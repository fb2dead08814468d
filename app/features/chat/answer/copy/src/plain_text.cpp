/*
 * Turns an answer's markdown into text that reads well without markup, and also offers its HTML.
 * For plain text the parsed tree is walked once, nodes are reported to a PlainTextRenderer as
 * HTML-like starts, texts and ends, and the renderer appends to one buffer. These calls must nest
 * properly, because the renderer keeps stacks of open lists, their counters and the places where
 * item content starts. Blocks add line breaks freely; spacing is settled only in the last steps,
 * which squeeze and trim the text.
 */
#include "dorvo/chat/answer/copy/plain_text.h"

#include "markdown_document.h"

#include <QRegularExpression>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>


namespace dorvo::chat::answer {

namespace {

const QRegularExpression &headingTag()
{
    static const QRegularExpression pattern(QStringLiteral("^h[1-6]$"));
    return pattern;
}

QString literalOf(cmark_node *node)
{
    const char *literal = cmark_node_get_literal(node);
    return literal ? QString::fromUtf8(literal) : QString();
}

// For an extension's node the name comes from the extension, which tells a header row from a body
// row and a task item from a plain one. A null node gives "NONE", so a missing sibling matches no
// name tested here.
QString typeName(cmark_node *node)
{
    const char *name = cmark_node_get_type_string(node);
    return name ? QString::fromLatin1(name) : QString();
}

// The text a reader sees inside a node: what an element's text content is in the answer's HTML
// (a picture inside it has none, a soft line break is a line break).
QString textContent(cmark_node *root)
{
    QString text;
    cmark_iter *iter = cmark_iter_new(root);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node *node = cmark_iter_get_node(iter);
        // Text is taken on entry alone, so a node that also reports an exit is not added twice.
        if (event != CMARK_EVENT_ENTER)
            continue;
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
        case CMARK_NODE_HTML_INLINE:
        case CMARK_NODE_FOOTNOTE_REFERENCE:
            text += literalOf(node);
            break;
        case CMARK_NODE_SOFTBREAK:
            text += QLatin1Char('\n');
            break;
        case CMARK_NODE_IMAGE:
            // The root is the picture itself when its alt text is wanted, and then its children
            // must be read. A picture further down is skipped whole: after the reset the next
            // event is the one behind it.
            if (node != root)
                cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
            break;
        default:
            break;
        }
    }
    cmark_iter_free(iter);
    return text;
}

bool isFootnoteDefinition(cmark_node *node)
{
    return node && cmark_node_get_type(node) == CMARK_NODE_FOOTNOTE_DEFINITION;
}

bool isTaskItem(cmark_node *node)
{
    return cmark_node_get_type(node) == CMARK_NODE_ITEM && typeName(node) == QLatin1String("tasklist");
}

// Walks the parsed answer and names each node as the element the answer's HTML has for it, so the
// renderer's rules read like the HTML: a fenced code block is "pre" around "code", a table has
// "thead" and "tbody", the footnotes are a numbered list after the text.
class Walker {
public:
    explicit Walker(PlainTextRenderer &renderer) : m_renderer(renderer) {}

    void walk(cmark_node *document)
    {
        cmark_iter *iter = cmark_iter_new(document);
        for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
            cmark_node *node = cmark_iter_get_node(iter);
            if (event == CMARK_EVENT_ENTER)
                enter(iter, node);
            else if (event == CMARK_EVENT_EXIT)
                exit(node);
        }
        cmark_iter_free(iter);
    }

private:
    using Attributes = PlainTextRenderer::Attributes;

    void start(const QString &tag, const Attributes &attributes = {}) { m_renderer.visitElementStart(tag, attributes); }
    void end(const QString &tag, const Attributes &attributes = {}, const QString &text = {})
    {
        m_renderer.visitElementEnd(tag, attributes, text);
    }
    // The renderer writes such elements at their end, but the start is sent too, so that a start
    // rule such as the line break before hr still applies.
    void empty(const QString &tag, const Attributes &attributes = {})
    {
        start(tag, attributes);
        end(tag, attributes);
    }
    void text(const QString &value) { m_renderer.visitText(value); }

    static QString listTag(cmark_node *node)
    {
        return cmark_node_get_list_type(node) == CMARK_ORDERED_LIST ? QStringLiteral("ol") : QStringLiteral("ul");
    }

    static Attributes linkAttributes(cmark_node *node)
    {
        Attributes attributes;
        if (const char *url = cmark_node_get_url(node))
            attributes[QStringLiteral("href")] = QString::fromUtf8(url);
        if (const char *title = cmark_node_get_title(node); title && *title)
            attributes[QStringLiteral("title")] = QString::fromUtf8(title);
        return attributes;
    }

    // Leaves such as text and code blocks are written completely here, since the iterator gives
    // them no exit event; containers are closed later by exit().
    void enter(cmark_iter *iter, cmark_node *node)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_DOCUMENT:
            return;
        case CMARK_NODE_BLOCK_QUOTE:
            return start(QStringLiteral("blockquote"));
        case CMARK_NODE_LIST:
            return start(listTag(node));
        case CMARK_NODE_ITEM:
            start(QStringLiteral("li"));
            // The box is sent before the item's paragraph, so it lands between the marker and the
            // text. For "checked" the presence counts, not the empty value.
            if (isTaskItem(node)) {
                Attributes box{{QStringLiteral("type"), QStringLiteral("checkbox")}};
                if (cmark_gfm_extensions_get_tasklist_item_checked(node))
                    box[QStringLiteral("checked")] = QString();
                empty(QStringLiteral("input"), box);
            }
            return;
        // The literal ends with a line break and the end of pre adds another, so a block holding x
        // is followed by one empty line.
        case CMARK_NODE_CODE_BLOCK:
            start(QStringLiteral("pre"));
            start(QStringLiteral("code"));
            text(literalOf(node));
            end(QStringLiteral("code"));
            return end(QStringLiteral("pre"));
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_HTML_INLINE:
        case CMARK_NODE_TEXT:
            return text(literalOf(node));
        case CMARK_NODE_PARAGRAPH:
            return start(QStringLiteral("p"));
        case CMARK_NODE_HEADING:
            return start(QStringLiteral("h%1").arg(cmark_node_get_heading_level(node)));
        case CMARK_NODE_THEMATIC_BREAK:
            return empty(QStringLiteral("hr"));
        case CMARK_NODE_FOOTNOTE_DEFINITION:
            // The definitions stand side by side at the end of the document. The first, with no
            // definition before it, opens the list, and exit() closes it after the last: two notes
            // give section, ol, li, li and then both ends.
            if (!isFootnoteDefinition(cmark_node_previous(node))) {
                start(QStringLiteral("section"));
                start(QStringLiteral("ol"));
            }
            return start(QStringLiteral("li"));
        case CMARK_NODE_SOFTBREAK:
            return text(QStringLiteral("\n"));
        case CMARK_NODE_LINEBREAK:
            return empty(QStringLiteral("br"));
        case CMARK_NODE_CODE:
            start(QStringLiteral("code"));
            text(literalOf(node));
            return end(QStringLiteral("code"));
        case CMARK_NODE_EMPH:
            return start(QStringLiteral("em"));
        case CMARK_NODE_STRONG:
            return start(QStringLiteral("strong"));
        case CMARK_NODE_LINK:
            return start(QStringLiteral("a"), linkAttributes(node));
        case CMARK_NODE_IMAGE: {
            // A picture is an empty element: its description is its alt text, not text of its own.
            Attributes attributes;
            if (const char *url = cmark_node_get_url(node))
                attributes[QStringLiteral("src")] = QString::fromUtf8(url);
            if (const QString alt = textContent(node); !alt.isEmpty())
                attributes[QStringLiteral("alt")] = alt;
            empty(QStringLiteral("img"), attributes);
            // Jumps past the alt text; the picture's own exit is consumed with it.
            cmark_iter_reset(iter, node, CMARK_EVENT_EXIT);
            return;
        }
        case CMARK_NODE_FOOTNOTE_REFERENCE:
            // The note's number in brackets: the anchor links of the HTML lead nowhere in text.
            start(QStringLiteral("sup"));
            // The parser has replaced the note's label by its number and sorted the definitions to
            // match, so [2] here agrees with the second item of the closing list, which the
            // renderer counts itself.
            text(QLatin1Char('[') + literalOf(node) + QLatin1Char(']'));
            return end(QStringLiteral("sup"));
        default:
            return enterExtension(node);
        }
    }

    // Extension node types get their values at registration, so they cannot be case labels and are
    // told apart by name. An unknown name writes no tag, but its children are still walked.
    void enterExtension(cmark_node *node)
    {
        const QString type = typeName(node);
        if (type == QLatin1String("table")) {
            start(QStringLiteral("table"));
        } else if (type == QLatin1String("table_header")) {
            start(QStringLiteral("thead"));
            start(QStringLiteral("tr"));
        } else if (type == QLatin1String("table_row")) {
            // The tree has no node for the table body. The first body row follows the header and
            // opens tbody, the last one closes it in exitExtension(), and a table with only a
            // header gets none.
            if (typeName(cmark_node_previous(node)) != QLatin1String("table_row"))
                start(QStringLiteral("tbody"));
            start(QStringLiteral("tr"));
        } else if (type == QLatin1String("table_cell")) {
            start(cellTag(node));
        } else if (type == QLatin1String("strikethrough")) {
            start(QStringLiteral("del"));
        }
    }

    static QString cellTag(cmark_node *cell)
    {
        return typeName(cmark_node_parent(cell)) == QLatin1String("table_header") ? QStringLiteral("th")
                                                                                  : QStringLiteral("td");
    }

    // Closes in reverse order what enter() opened, with tags taken from the same node data, so
    // that the renderer's stacks stay level.
    void exit(cmark_node *node)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_BLOCK_QUOTE:
            return end(QStringLiteral("blockquote"));
        case CMARK_NODE_LIST:
            return end(listTag(node));
        case CMARK_NODE_ITEM:
            return end(QStringLiteral("li"));
        case CMARK_NODE_PARAGRAPH:
            return end(QStringLiteral("p"));
        case CMARK_NODE_HEADING:
            return end(QStringLiteral("h%1").arg(cmark_node_get_heading_level(node)));
        case CMARK_NODE_FOOTNOTE_DEFINITION:
            end(QStringLiteral("li"));
            if (!isFootnoteDefinition(cmark_node_next(node))) {
                end(QStringLiteral("ol"));
                end(QStringLiteral("section"));
            }
            return;
        case CMARK_NODE_EMPH:
            return end(QStringLiteral("em"));
        case CMARK_NODE_STRONG:
            return end(QStringLiteral("strong"));
        case CMARK_NODE_LINK:
            // The children were already sent piece by piece, so their text is gathered again for
            // the renderer to compare with the address.
            return end(QStringLiteral("a"), linkAttributes(node), textContent(node));
        case CMARK_NODE_DOCUMENT:
        case CMARK_NODE_CODE_BLOCK:
        case CMARK_NODE_HTML_BLOCK:
        case CMARK_NODE_HTML_INLINE:
        case CMARK_NODE_TEXT:
        case CMARK_NODE_THEMATIC_BREAK:
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
        case CMARK_NODE_CODE:
        case CMARK_NODE_IMAGE:
        case CMARK_NODE_FOOTNOTE_REFERENCE:
            return;  // leaves: written whole when entered
        default:
            return exitExtension(node);
        }
    }

    void exitExtension(cmark_node *node)
    {
        const QString type = typeName(node);
        if (type == QLatin1String("table")) {
            end(QStringLiteral("table"));
        } else if (type == QLatin1String("table_header")) {
            end(QStringLiteral("tr"));
            end(QStringLiteral("thead"));
        } else if (type == QLatin1String("table_row")) {
            end(QStringLiteral("tr"));
            if (typeName(cmark_node_next(node)) != QLatin1String("table_row"))
                end(QStringLiteral("tbody"));
        } else if (type == QLatin1String("table_cell")) {
            end(cellTag(node));
        } else if (type == QLatin1String("strikethrough")) {
            end(QStringLiteral("del"));
        }
    }

    PlainTextRenderer &m_renderer;
};

}  // namespace

void PlainTextRenderer::visitText(const QString &text)
{
    m_buffer += text;
}

// A block that follows other content of the same list item (a nested list, a second paragraph,
// a code block) starts on a line of its own instead of running into the item's first line.
void PlainTextRenderer::breakLineInItem()
{
    // An item's start is the buffer length right after its marker. For an item a with a nested
    // list, the paragraph finds "- " at length 2, equal to the start, and stays on the line; the
    // nested ul finds "- a" at length 3 and breaks.
    if (m_itemStarts.empty() || m_buffer.size() <= m_itemStarts.back() || m_buffer.endsWith(QLatin1Char('\n')))
        return;
    m_buffer += QLatin1Char('\n');
}

void PlainTextRenderer::visitElementStart(const QString &tag, const Attributes &)
{
    static const QStringList blocks{QStringLiteral("ul"),  QStringLiteral("ol"),    QStringLiteral("p"),
                                    QStringLiteral("pre"), QStringLiteral("table"), QStringLiteral("blockquote"),
                                    QStringLiteral("hr")};
    if (blocks.contains(tag) || headingTag().match(tag).hasMatch())
        breakLineInItem();
    if (tag == QLatin1String("blockquote")) {
        m_buffer += QStringLiteral("» ");
    } else if (tag == QLatin1String("ul") || tag == QLatin1String("ol")) {
        // Both stacks grow and shrink together, one entry for each open list, so an inner ordered
        // list counts from 1 and the outer one resumes afterwards.
        m_listStack.push_back(tag);
        m_counters.push_back(1);
    } else if (tag == QLatin1String("li")) {
        if (m_listStack.empty())
            return;
        // Two blanks for each level below the first: a list inside a list has a stack of 2 and
        // indents by 2. The check above keeps the repeat count from going negative.
        const QString indent = QStringLiteral("  ").repeated(static_cast<qsizetype>(m_listStack.size()) - 1);
        if (m_listStack.back() == QLatin1String("ol"))
            m_buffer += indent + QString::number(m_counters.back()++) + QStringLiteral(". ");
        else
            m_buffer += indent + QStringLiteral("- ");
        m_itemStarts.push_back(m_buffer.size());
    } else if (headingTag().match(tag).hasMatch()) {
        m_buffer += QLatin1Char('\n');
    }
}

void PlainTextRenderer::visitElementEnd(const QString &tag, const Attributes &attributes, const QString &textContent)
{
    const auto attribute = [&attributes](const char *name) -> const QString * {
        const auto it = attributes.find(QLatin1String(name));
        return it == attributes.end() ? nullptr : &it->second;
    };
    if (tag == QLatin1String("ul") || tag == QLatin1String("ol")) {
        if (!m_listStack.empty()) {
            m_listStack.pop_back();
            m_counters.pop_back();
        }
        // Only the outermost list adds a break, which together with the last item's own leaves an
        // empty line before the next block.
        if (m_listStack.empty())
            m_buffer += QLatin1Char('\n');
    } else if (tag == QLatin1String("li")) {
        // Undoes the push from the start of li, which also happens only inside a list, so the
        // outer item's start is on top again.
        if (!m_listStack.empty() && !m_itemStarts.empty())
            m_itemStarts.pop_back();
        m_buffer += QLatin1Char('\n');
    } else if (tag == QLatin1String("blockquote")) {
        m_buffer += QStringLiteral("\n\n");
    } else if (tag == QLatin1String("a")) {
        const QString *href = attribute("href");
        // The address is added only where the reader does not see it already. A web address that
        // equals its text stays single, while a mail autolink's href begins with mailto:, so it
        // differs and is added.
        if (href && !href->isEmpty() && *href != textContent)
            m_buffer += QStringLiteral(" (") + *href + QLatin1Char(')');
    } else if (tag == QLatin1String("img")) {
        const QString *alt = attribute("alt");
        const QString *src = attribute("src");
        const QString label = alt ? *alt : QStringLiteral("image");
        // One arg() call fills both places, so a %2 inside the alt text stays as written. Alt text
        // cat and source cat.png give "[Image: cat] (cat.png)".
        m_buffer += src && !src->isEmpty() ? QStringLiteral("[Image: %1] (%2)").arg(label, *src)
                                           : QStringLiteral("[Image: %1]").arg(label);
    } else if (tag == QLatin1String("input") && attribute("type") && *attribute("type") == QLatin1String("checkbox")) {
        // A task's box keeps its state in the copy: "- [x] done", "- [ ] open".
        m_buffer += attribute("checked") ? QStringLiteral("[x] ") : QStringLiteral("[ ] ");
        // The box counts as part of the marker. If the start stayed at 2, the paragraph that
        // follows would find "- [x] " and break onto a new line.
        if (!m_itemStarts.empty())
            m_itemStarts.back() = m_buffer.size();
    } else if (tag == QLatin1String("hr")) {
        m_buffer += QStringLiteral("\n---\n\n");
    } else if (tag == QLatin1String("td") || tag == QLatin1String("th")) {
        // The last cell gets the separator too: a and b give "a | b | ". The row then ends the
        // line, and the table's end adds an empty one.
        m_buffer += QStringLiteral(" | ");
    } else if (tag == QLatin1String("tr") || tag == QLatin1String("table")) {
        m_buffer += QLatin1Char('\n');
    } else if (tag == QLatin1String("p")) {
        // Tight list items hold paragraph nodes as well, so inside a list the paragraph adds
        // nothing and li ends the line.
        if (m_listStack.empty())
            m_buffer += QStringLiteral("\n\n");
    } else if (headingTag().match(tag).hasMatch()) {
        m_buffer += QStringLiteral("\n\n");
    } else if (tag == QLatin1String("strong") || tag == QLatin1String("em") || tag == QLatin1String("del") ||
               tag == QLatin1String("code") || tag == QLatin1String("span") || tag == QLatin1String("sub") ||
               tag == QLatin1String("sup") || tag == QLatin1String("thead") || tag == QLatin1String("tbody")) {
        // Inline markup and table sections leave no trace of their own.
    } else {
        // The walker's br, pre and section end here, as does any tag without a rule above.
        m_buffer += QLatin1Char('\n');
    }
}

QString markdownToHtml(const QString &markdown)
{
    const MarkdownDocument document(markdown);
    return document.html();
}

QString markdownToPlainText(const QString &markdown)
{
    QString normalized = markdown;
    // Pairs go first: if single returns were replaced before them, one \r\n would become two
    // breaks and split a paragraph.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Owns the node tree, so it has to stay alive until the walk is over.
    const MarkdownDocument document(normalized);
    PlainTextRenderer renderer;
    Walker(renderer).walk(document.root());

    // The parser already resolves entities in text; what is left are entities the answer wrote
    // escaped ("&amp;lt;"), which a reader of plain text wants as the character.
    QString text = renderer.buffer();
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // Neighbouring blocks each add their breaks: a quote's last paragraph and the quote itself
    // make four in a row, which become two.
    static const QRegularExpression manyBreaks(QStringLiteral("\n{3,}"));
    text.replace(manyBreaks, QStringLiteral("\n\n"));
    // Takes off the break before an opening heading and those after the last block.
    text = text.trimmed();
    text.remove(QStringLiteral("~~"));
    return text;
}

}  // namespace dorvo::chat::answer
