/*
 * Replays the events of one top-level markdown block at a cursor and so builds paragraphs, lists
 * and tables in a QTextDocument. writeTopBlock runs a Writer for one call. Open quotes, lists and
 * items lie on a stack, from which a paragraph's margins, bullet or number are worked out;
 * character formats for spans lie on a second one. Inline content needs an open paragraph, called
 * a leaf here. The fresh flag says that the cursor's block is empty and is to be reformatted
 * rather than followed by another; it passes from call to call through the caller. Code, formulas,
 * images, links and tags go to builder callbacks.
 */
#include "dorvo/markdown/answer_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace dorvo::markdown {

namespace {

// An open quote, list or list item. enterBlock fills it by position, so the order of the fields
// matters.
struct Container {
    BlockKind kind;
    // Lists: the Qt list of a bullet list, the next number of an ordered one.
    QTextList *list = nullptr;
    int nextNumber = 1;
    // List items: the task mark, and whether the item's first paragraph has been written.
    int taskMark = 0;
    bool itemStarted = false;
};

// Holds references to the cursor, builders and style, so it must not outlive them, and it moves
// the caller's own cursor.
class Writer {
public:
    Writer(QTextCursor &cursor, const AnswerBuilders &builders, const AnswerStyle &style, bool fresh)
        : m_cursor(cursor), m_builders(builders), m_style(style), m_fresh(fresh)
    {
    }

    bool fresh() const { return m_fresh; }

    void write(const TopBlock &events)
    {
        for (std::size_t i = 0; i < events.size(); ++i) {
            const Event &event = events[i];
            switch (event.type) {
            case Event::Type::EnterBlock:
                // The index goes along because a table has to look ahead at the events after it.
                enterBlock(event, events, i);
                break;
            case Event::Type::LeaveBlock:
                leaveBlock(event);
                break;
            case Event::Type::EnterSpan:
                enterSpan(event);
                break;
            case Event::Type::LeaveSpan:
                // The first format belongs to the leaf and stays, so front() and back() remain
                // valid even after an unmatched leave event.
                if (m_formats.size() > 1)
                    m_formats.pop_back();
                break;
            case Event::Type::Text:
                writeText(event);
                break;
            }
        }
        endLeaf();
    }

private:
    int depthOf(BlockKind kind) const
    {
        int depth = 0;
        for (const Container &container : m_containers)
            depth += container.kind == kind ? 1 : 0;
        return depth;
    }

    int listDepth() const { return depthOf(BlockKind::BulletList) + depthOf(BlockKind::OrderedList); }

    // Left edge of the text at the current nesting. With a listIndent of 24 and a quoteIndent of
    // 16, two lists inside one quote give 2 * 24 + 16 = 64.
    qreal indent() const
    {
        return listDepth() * m_style.listIndent + depthOf(BlockKind::Quote) * m_style.quoteIndent;
    }

    // Searches from the inside out and returns null if there is no such container. The pointer
    // must not be kept across a push to or pop from m_containers.
    Container *innermost(BlockKind kind)
    {
        for (auto it = m_containers.rbegin(); it != m_containers.rend(); ++it) {
            if (it->kind == kind)
                return &*it;
        }
        return nullptr;
    }

    // Looks at the innermost container alone: a paragraph directly in a list item counts, one in a
    // quote inside that item does not.
    bool tightItem() const
    {
        return !m_containers.empty() && m_containers.back().kind == BlockKind::ListItem;
    }

    // A fresh block gets the formats in place, because inserting another would leave an empty line
    // above the text.
    void beginBlock(const QTextBlockFormat &blockFormat, const QTextCharFormat &charFormat)
    {
        if (m_fresh) {
            m_cursor.setBlockFormat(blockFormat);
            m_cursor.setBlockCharFormat(charFormat);
            m_cursor.setCharFormat(charFormat);
            m_fresh = false;
        } else {
            m_cursor.insertBlock(blockFormat, charFormat);
        }
    }

    // The left margin covers quotes only; beginLeaf settles the list part, which differs between
    // bullets, numbers and later paragraphs.
    QTextBlockFormat leafBlockFormat() const
    {
        QTextBlockFormat format;
        const int quotes = depthOf(BlockKind::Quote);
        if (quotes > 0)
            format.setProperty(QTextFormat::BlockQuoteLevel, quotes);
        format.setLeftMargin(depthOf(BlockKind::Quote) * m_style.quoteIndent);
        format.setBottomMargin(tightItem() ? 2 : m_style.blockSpacing);
        if (m_cell.table != nullptr) {
            format.setBottomMargin(0);
            format.setAlignment(m_cell.alignment);
        }
        return format;
    }

    QTextCharFormat leafCharFormat() const
    {
        QTextCharFormat format;
        if (depthOf(BlockKind::Quote) > 0)
            format.setForeground(m_style.secondaryText);
        if (m_cell.header)
            format.setFontWeight(QFont::DemiBold);
        return format;
    }

    // Opens the paragraph that inline content goes into; a list item's first one carries its
    // bullet or number.
    void beginLeaf(QTextBlockFormat blockFormat, QTextCharFormat charFormat)
    {
        // Also clears m_afterDisplay, which would otherwise put an extra block before the first
        // text of this leaf.
        endLeaf();
        // A table inside a list item must not pass the item's bullet or number to one of its
        // cells, so no item is looked up there.
        Container *item = m_cell.table == nullptr ? innermost(BlockKind::ListItem) : nullptr;
        Container *list = nullptr;
        for (auto it = m_containers.rbegin(); it != m_containers.rend() && list == nullptr; ++it) {
            if (it->kind == BlockKind::BulletList || it->kind == BlockKind::OrderedList)
                list = &*it;
        }
        QString number;
        // Later paragraphs of the same item take the else branch and line up with its text through
        // indent().
        if (item != nullptr && list != nullptr && !item->itemStarted) {
            item->itemStarted = true;
            if (item->taskMark != 0)
                blockFormat.setMarker(item->taskMark == 'x' ? QTextBlockFormat::MarkerType::Checked
                                                            : QTextBlockFormat::MarkerType::Unchecked);
            if (list->kind == BlockKind::OrderedList) {
                // Qt's lists always count from one; answers continue their numbering after a
                // code block, so the number is written as text with a hanging indent.
                blockFormat.setLeftMargin(blockFormat.leftMargin() + listDepth() * m_style.listIndent);
                // With a listIndent of 24 at depth 2 and no quote, the left margin is 48 and the
                // first line starts at 48 - 24 = 24, where the number stands; wrapped lines start
                // at 48.
                blockFormat.setTextIndent(-m_style.listIndent);
                number = QString::number(list->nextNumber++) + QStringLiteral(".\u00A0");
                beginBlock(blockFormat, charFormat);
            } else {
                // The block has to be begun first, since creating or extending the list works on
                // the block at the cursor.
                beginBlock(blockFormat, charFormat);
                QTextListFormat listFormat;
                listFormat.setIndent(listDepth());
                static const QTextListFormat::Style bullets[] = {QTextListFormat::ListDisc, QTextListFormat::ListCircle,
                                                                 QTextListFormat::ListSquare};
                // Ordered lists count towards the depth too: 1 gives a disc, 2 a circle, 3 a
                // square, 4 a disc again. The depth is at least 1 here because a list was found on
                // the stack.
                listFormat.setStyle(bullets[(listDepth() - 1) % 3]);
                if (list->list == nullptr)
                    list->list = m_cursor.createList(listFormat);
                else
                    list->list->add(m_cursor.block());
                // The list's indentation replaces the margin of the list levels.
                QTextBlockFormat inList = m_cursor.blockFormat();
                inList.setLeftMargin(depthOf(BlockKind::Quote) * m_style.quoteIndent);
                m_cursor.setBlockFormat(inList);
            }
        } else {
            blockFormat.setLeftMargin(m_cell.table != nullptr ? 0 : indent());
            beginBlock(blockFormat, charFormat);
        }
        m_inLeaf = true;
        // Read back from the cursor because joining a list changes the block's format;
        // continuationFormat starts from this.
        m_leafFormat = m_cursor.blockFormat();
        m_formats = {charFormat};
        if (!number.isEmpty())
            m_cursor.insertText(number, charFormat);
    }

    // Inline content can arrive without a paragraph event, as in the items of a tight list, so the
    // leaf is opened on demand.
    void ensureLeaf()
    {
        if (!m_inLeaf)
            beginLeaf(leafBlockFormat(), leafCharFormat());
        if (m_afterDisplay) {
            // Text after a displayed formula continues in a block like the one before it.
            m_afterDisplay = false;
            m_cursor.insertBlock(continuationFormat(), m_formats.front());
        }
    }

    // A further block of the current paragraph (around a displayed formula): aligned with the
    // paragraph's text, without its bullet, number or task mark.
    QTextBlockFormat continuationFormat() const
    {
        QTextBlockFormat format = m_leafFormat;
        // This property is what makes a block a member of its QTextList.
        format.clearProperty(QTextFormat::ObjectIndex);
        format.clearProperty(QTextFormat::BlockMarker);
        format.setTextIndent(0);
        format.setLeftMargin(m_cell.table != nullptr ? 0 : indent());
        return format;
    }

    // The empty block Qt leaves after a table or frame inherits formats of what was inserted
    // before it; it shows nothing, but a render from scratch must end up alike.
    void clearFreshBlock()
    {
        m_cursor.setBlockFormat(QTextBlockFormat());
        m_cursor.setBlockCharFormat(QTextCharFormat());
    }

    // Whether the cursor's block comes right after a table. (Qt files a table into the
    // document's frame tree only when the edit ends, so the frame lookups do not know it yet;
    // the table object does know where it ends.)
    bool followsTable() const
    {
        // The last position still belongs to the table, so the block after it starts one further
        // on.
        const int start = m_cursor.block().position();
        const auto tables = m_cursor.document()->findChildren<QTextTable *>(Qt::FindDirectChildrenOnly);
        return std::any_of(tables.begin(), tables.end(),
                           [start](const QTextTable *table) { return table->lastPosition() + 1 == start; });
    }

    // Items of a tight list stand close together; the list as a whole keeps a paragraph's space.
    void spaceBelowList()
    {
        QTextBlockFormat format = m_cursor.blockFormat();
        // Raises the small margin of a last item to blockSpacing, but leaves a larger one alone.
        format.setBottomMargin(std::max(format.bottomMargin(), m_style.blockSpacing));
        m_cursor.setBlockFormat(format);
    }

    // Inserts nothing; the next block decides for itself how it begins.
    void endLeaf()
    {
        m_inLeaf = false;
        m_afterDisplay = false;
    }

    // A block that is not a paragraph (code, a table, a rule) starts in a block of its own.
    void ensureOwnBlock()
    {
        endLeaf();
        if (!m_fresh) {
            m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            m_fresh = true;
        }
    }

    void enterBlock(const Event &event, const TopBlock &events, std::size_t index)
    {
        const auto kind = static_cast<BlockKind>(event.kind);
        switch (kind) {
        case BlockKind::Quote:
        case BlockKind::BulletList:
            endLeaf();
            m_containers.push_back({kind});
            break;
        case BlockKind::OrderedList:
            endLeaf();
            // Numbering starts at the event's value: a list that begins with 4 continues with 5
            // and 6.
            m_containers.push_back({kind, nullptr, event.value});
            break;
        case BlockKind::ListItem:
            endLeaf();
            // For an item the event's value is the task mark, zero if it has none.
            m_containers.push_back({kind, nullptr, 0, event.value, false});
            break;
        case BlockKind::Paragraph:
            beginLeaf(leafBlockFormat(), leafCharFormat());
            break;
        case BlockKind::Heading: {
            QTextBlockFormat blockFormat = leafBlockFormat();
            blockFormat.setHeadingLevel(event.value);
            blockFormat.setTopMargin(event.value <= 2 ? 8 : 4);
            blockFormat.setBottomMargin(m_style.blockSpacing * 0.6);
            QTextCharFormat charFormat = leafCharFormat();
            static const qreal scale[] = {1.5, 1.3, 1.15, 1.0, 1.0, 1.0};
            // Levels are clamped to 1 to 6 before the lookup. With a base size of 14, level 1
            // gives 21 and level 2 gives 18.2, rounded to 18.
            charFormat.setProperty(QTextFormat::FontPixelSize, qRound(m_style.fontPixelSize * scale[qBound(1, event.value, 6) - 1]));
            charFormat.setFontWeight(QFont::Bold);
            beginLeaf(blockFormat, charFormat);
            break;
        }
        case BlockKind::ThematicBreak: {
            endLeaf();
            // Qt lays the empty block right after a table out beside the table's last row, and a
            // rule drawn there starts at the table's right edge: the rule gets a block of its own
            // below that one.
            if (m_fresh && followsTable())
                m_fresh = false;
            QTextBlockFormat blockFormat;
            blockFormat.setLeftMargin(indent());
            blockFormat.setBottomMargin(m_style.blockSpacing);
            // The rule is a property of an otherwise empty block, not a character in it.
            blockFormat.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                                    QTextLength(QTextLength::PercentageLength, 100));
            beginBlock(blockFormat, QTextCharFormat());
            break;
        }
        case BlockKind::Code: {
            ensureOwnBlock();
            const CodeBlock code{event.text, event.extra, codeBlockKey(event.text, event.extra), indent()};
            // The builder reports whether it left the cursor in an empty block that can be reused.
            m_fresh = m_builders.codeBlock ? m_builders.codeBlock(m_cursor, code) : false;
            if (m_fresh)
                clearFreshBlock();
            break;
        }
        case BlockKind::Table:
            beginTable(events, index);
            break;
        case BlockKind::TableRow:
            // Header and body rows share one running index. The column restarts at -1 because
            // enterCell increments it before use.
            ++m_cell.row;
            m_cell.column = -1;
            break;
        case BlockKind::TableHeaderCell:
        case BlockKind::TableCell:
            enterCell(kind == BlockKind::TableHeaderCell, event.value);
            break;
        case BlockKind::TableHead:
        case BlockKind::TableBody:
            break;
        }
    }

    void leaveBlock(const Event &event)
    {
        const auto kind = static_cast<BlockKind>(event.kind);
        switch (kind) {
        case BlockKind::Quote:
        case BlockKind::BulletList:
        case BlockKind::OrderedList:
        case BlockKind::ListItem:
            endLeaf();
            if (!m_containers.empty())
                m_containers.pop_back();
            // Tested after the pop, so only the outermost list gets the space. With m_fresh set,
            // the cursor is in an empty block and not in the text of the last item.
            if ((kind == BlockKind::BulletList || kind == BlockKind::OrderedList) && listDepth() == 0 && !m_fresh)
                spaceBelowList();
            break;
        case BlockKind::Paragraph:
        case BlockKind::Heading:
        case BlockKind::TableHeaderCell:
        case BlockKind::TableCell:
            endLeaf();
            break;
        case BlockKind::Table:
            endTable();
            break;
        default:
            break;
        }
    }

    // Counts the rows and the widest row, then inserts the table and resets m_cell for its cells.
    // A header of three cells above rows of two and three cells gives 3 rows and 3 columns.
    void beginTable(const TopBlock &events, std::size_t index)
    {
        // md4c streams the rows; Qt wants the table's size up front.
        int rows = 0;
        int columns = 0;
        int cells = 0;
        for (std::size_t i = index + 1; i < events.size(); ++i) {
            const Event &event = events[i];
            const auto kind = static_cast<BlockKind>(event.kind);
            if (event.type == Event::Type::LeaveBlock && kind == BlockKind::Table)
                break;
            // The kind is a BlockKind for block events only, so the type has to be tested before
            // the kind is used.
            if (event.type != Event::Type::EnterBlock)
                continue;
            if (kind == BlockKind::TableRow) {
                ++rows;
                cells = 0;
            } else if (kind == BlockKind::TableCell || kind == BlockKind::TableHeaderCell) {
                columns = std::max(columns, ++cells);
            }
        }
        ensureOwnBlock();
        QTextTableFormat format;
        format.setBorder(1);
        format.setBorderBrush(m_style.border);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellPadding(6);
        format.setCellSpacing(0);
        format.setLeftMargin(indent());
        format.setBottomMargin(m_style.blockSpacing);
        format.setHeaderRowCount(1);
        m_cell = {};
        // Qt creates no table with zero rows or columns, hence the minimum of one each.
        m_cell.table = m_cursor.insertTable(std::max(rows, 1), std::max(columns, 1), format);
        m_fresh = false;
    }

    void enterCell(bool header, int alignment)
    {
        endLeaf();
        if (m_cell.table == nullptr || m_cell.row < 0)
            return;
        ++m_cell.column;
        if (m_cell.row >= m_cell.table->rows() || m_cell.column >= m_cell.table->columns())
            return;
        m_cursor = m_cell.table->cellAt(m_cell.row, m_cell.column).firstCursorPosition();
        // A new cell already holds an empty block, which its text takes over.
        m_fresh = true;
        m_cell.header = header;
        static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        // 0 and 1 align left, 2 centres and 3 aligns right; other values are clamped into that
        // range.
        m_cell.alignment = alignments[qBound(0, alignment, 3)];
    }

    void endTable()
    {
        endLeaf();
        if (m_cell.table != nullptr) {
            m_cursor = m_cell.table->lastCursorPosition();
            // Qt keeps a block after a table. Without this step, the text that follows would land
            // in the last cell.
            m_cursor.movePosition(QTextCursor::NextBlock);
            m_fresh = true;
            clearFreshBlock();
        }
        // With the table null again, leaves go back to the margins and markers of their
        // containers.
        m_cell = {};
    }

    void enterSpan(const Event &event)
    {
        // Has to come before the push: opening a leaf resets m_formats and would drop the span's
        // format.
        ensureLeaf();
        QTextCharFormat format = m_formats.back();
        switch (static_cast<SpanKind>(event.kind)) {
        case SpanKind::Emphasis:
            format.setFontItalic(true);
            break;
        case SpanKind::Strong:
            format.setFontWeight(QFont::Bold);
            break;
        case SpanKind::Strikethrough:
            format.setFontStrikeOut(true);
            break;
        case SpanKind::Link:
            // The builder receives the format built up so far, and its result replaces it
            // entirely.
            if (m_builders.link)
                format = m_builders.link(event.text, format);
            break;
        }
        m_formats.push_back(format);
    }

    void writeText(const Event &event)
    {
        const auto kind = static_cast<TextKind>(event.kind);
        if (kind == TextKind::Formula && event.value == 1) {
            writeDisplayFormula(event.text);
            return;
        }
        ensureLeaf();
        // Taken after ensureLeaf, which may replace the contents of m_formats; nothing below
        // pushes or pops while the reference is in use.
        const QTextCharFormat &format = m_formats.back();
        switch (kind) {
        case TextKind::Normal:
            m_cursor.insertText(event.text, format);
            break;
        case TextKind::Code: {
            // Works on a copy, so the code look ends with this text while bold or link formats
            // around it still apply.
            QTextCharFormat code = format;
            code.setFontFamilies({m_style.monospaceFamily});
            code.setBackground(m_style.codeBackground);
            m_cursor.insertText(event.text, code);
            break;
        }
        case TextKind::Formula:
            // An unset builder leaves the element out; images and tags below behave the same way.
            if (m_builders.formula)
                m_builders.formula(m_cursor, {event.text, false, formulaKey(event.text, false)}, format);
            break;
        case TextKind::Image:
            if (m_builders.image)
                m_builders.image(m_cursor, {event.text, event.extra}, format);
            break;
        case TextKind::Tag:
            if (m_builders.citationTag)
                m_builders.citationTag(m_cursor, event.text, format);
            break;
        case TextKind::HardBreak:
            // A line separator stays within the block, so the break adds no paragraph margin,
            // bullet or number.
            m_cursor.insertText(QString(QChar::LineSeparator), format);
            break;
        case TextKind::SoftBreak:
            m_cursor.insertText(QStringLiteral(" "), format);
            break;
        }
    }

    void writeDisplayFormula(const QString &tex)
    {
        ensureLeaf();
        // An empty block has length 1 for its separator. A number is text and makes it longer, but
        // a bullet does not, so list membership is tested too. For a second formula in a row,
        // ensureLeaf has just opened an empty block, which is centred in place.
        if (m_cursor.block().length() > 1 || m_cursor.block().textList() != nullptr) {
            // The formula gets a centred block of its own; a list item keeps its bullet or
            // number on the block before.
            QTextBlockFormat centred = continuationFormat();
            centred.setAlignment(Qt::AlignHCenter);
            m_cursor.insertBlock(centred, m_formats.front());
        } else {
            QTextBlockFormat centred = m_cursor.blockFormat();
            centred.setAlignment(Qt::AlignHCenter);
            m_cursor.setBlockFormat(centred);
        }
        if (m_builders.formula)
            m_builders.formula(m_cursor, {tex, true, formulaKey(tex, true)}, m_formats.back());
        // The next block is only opened once more inline content arrives, so a formula at the end
        // leaves no empty line.
        m_afterDisplay = true;
    }

    // A null table means that the writer is outside any table; -1 means that no row or cell has
    // been entered yet.
    struct Cell {
        QTextTable *table = nullptr;
        int row = -1;
        int column = -1;
        bool header = false;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    QTextCursor &m_cursor;
    const AnswerBuilders &m_builders;
    const AnswerStyle &m_style;
    bool m_fresh;
    bool m_inLeaf = false;
    bool m_afterDisplay = false;
    QTextBlockFormat m_leafFormat;
    // Never empty: the leaf's base format is at the bottom, and each open span adds a complete
    // format, not just its difference.
    std::vector<QTextCharFormat> m_formats{QTextCharFormat()};
    std::vector<Container> m_containers;
    Cell m_cell;
};

}  // namespace

// The zero character separates the parts; without it, "a" with "bc" and "ab" with "c" would hash
// the same text. The fixed seed keeps Qt's per-process random seed out of the key.
QString codeBlockKey(const QString &language, const QString &code)
{
    return QStringLiteral("code:") + QString::number(qHash(language + QChar(0) + code, 0), 16);
}

// The prefix gives the inline and the displayed form of the same TeX different keys.
QString formulaKey(const QString &tex, bool display)
{
    return (display ? QStringLiteral("tex-display:") : QStringLiteral("tex:")) + QString::number(qHash(tex, 0), 16);
}

// The flag is read on entry and written on return, so the pointer must not be null. Hand the
// result to the next call at this cursor: a wrong value adds an empty block or reformats one
// already written.
void writeTopBlock(QTextCursor &cursor, const TopBlock &block, const AnswerBuilders &builders,
                   const AnswerStyle &style, bool *fresh)
{
    Writer writer(cursor, builders, style, *fresh);
    writer.write(block);
    *fresh = writer.fresh();
}

}  // namespace dorvo::markdown
