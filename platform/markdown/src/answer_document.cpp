/*
 * Keeps a QTextDocument in step with a list of parsed top-level blocks, rewriting from the first
 * block that differs to the end. Scheduled text waits for a timer, then goes through flush, render
 * and renderTail to rewriteFrom, which does the writing. For each block it records where its
 * removal starts and whether it took over an empty block, so that a later rewrite can cut there
 * and resume in the same state. In-place edits bypass the rewrite but must shift those recorded
 * positions. The default builders show elements by their source, and the dump at the end turns a
 * document into comparable text.
 */
#include "dorvo/markdown/answer_document.h"

#include <QDebug>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace dorvo::markdown {

namespace {

// Events carry only the source, so the keys of code and formulas are computed afresh here, while
// an image is matched by its URL directly.
bool holdsKey(const TopBlock &block, const QString &key)
{
    for (const Event &event : block) {
        if (event.type == Event::Type::Text && event.kind == std::uint8_t(TextKind::Image) && event.text == key)
            return true;
        if (event.type == Event::Type::EnterBlock && event.kind == std::uint8_t(BlockKind::Code)
            && codeBlockKey(event.text, event.extra) == key)
            return true;
        if (event.type == Event::Type::Text && event.kind == std::uint8_t(TextKind::Formula)
            && formulaKey(event.text, event.value == 1) == key)
            return true;
    }
    return false;
}

}  // namespace

// Each builder captures its own copy of the style, so the result may outlive the argument.
AnswerBuilders defaultAnswerBuilders(const AnswerStyle &style)
{
    AnswerBuilders builders;
    builders.link = [style](const QString &url, const QTextCharFormat &base) {
        QTextCharFormat format = base;
        format.setAnchor(true);
        format.setAnchorHref(url);
        format.setForeground(style.link);
        format.setFontUnderline(true);
        format.setUnderlineColor(style.link);
        return format;
    };
    // Number 3 is shown as "[3]" and links to "cite:3". At a body size of 14 the tag is 14 * 0.85
    // = 11.9, rounded to 12 pixels.
    builders.citationTag = [style](QTextCursor &cursor, const QString &number, const QTextCharFormat &base) {
        QTextCharFormat format = base;
        format.setAnchor(true);
        format.setAnchorHref(QStringLiteral("cite:") + number);
        format.setForeground(style.link);
        format.setProperty(QTextFormat::FontPixelSize, qRound(style.fontPixelSize * 0.85));
        cursor.insertText(QLatin1Char('[') + number + QLatin1Char(']'), format);
    };
    builders.codeBlock = [style](QTextCursor &cursor, const CodeBlock &code) {
        QTextFrameFormat frame;
        frame.setBackground(style.codeBackground);
        frame.setPadding(10);
        frame.setLeftMargin(code.indent);
        frame.setBottomMargin(style.blockSpacing);
        frame.setProperty(kAnswerKeyProperty, code.key);
        frame.setProperty(kAnswerCodeBlockProperty, code.language);
        // insertFrame leaves the cursor inside the new frame, so the formats and text below land
        // there.
        QTextFrame *inserted = cursor.insertFrame(frame);
        QTextBlockFormat lines;
        lines.setNonBreakableLines(true);
        QTextCharFormat text;
        text.setFontFamilies({style.monospaceFamily});
        text.setProperty(QTextFormat::FontPixelSize, qRound(style.fontPixelSize * 0.93));
        // Set before the text goes in: each line feed in the code starts a new block, which takes
        // over the format of the current one.
        cursor.setBlockFormat(lines);
        cursor.setBlockCharFormat(text);
        cursor.insertText(code.code, text);
        // Steps out of the frame into the block that follows it. Without this, whatever comes next
        // would be written inside the code frame, and the true returned below would be wrong.
        cursor = inserted->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        return true;
    };
    builders.image = [style](QTextCursor &cursor, const Image &image, const QTextCharFormat &base) {
        QTextCharFormat format = base;
        format.setAnchor(true);
        format.setAnchorHref(image.url);
        format.setForeground(style.secondaryText);
        // An image without alternative text shows its URL, so the brackets are not left empty.
        cursor.insertText(QStringLiteral("[") + (image.alt.isEmpty() ? image.url : image.alt) + QStringLiteral("]"), format);
    };
    builders.formula = [style](QTextCursor &cursor, const Formula &formula, const QTextCharFormat &base) {
        QTextCharFormat format = base;
        format.setFontFamilies({style.monospaceFamily});
        format.setForeground(style.secondaryText);
        // Carried by the characters themselves, so that the formula can be found again by its key.
        format.setProperty(kAnswerKeyProperty, formula.key);
        cursor.insertText(formula.tex, format);
    };
    return builders;
}

AnswerDocument::AnswerDocument(QTextDocument *document, AnswerBuilders builders, AnswerStyle style,
                               ParseOptions options, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_builders(std::move(builders))
    , m_style(std::move(style))
    , m_options(std::move(options))
{
    // The document is re-written while the answer streams; nobody undoes that.
    m_document->setUndoRedoEnabled(false);
    // Bullet lists indent by the document's indent width per level (Qt's default is 40 px):
    // nested bullets then line up with the numbered items' hanging indent.
    m_document->setIndentWidth(m_style.listIndent);
    m_frame.setSingleShot(true);
    // About one frame at 60 Hz; being single-shot, the timer rests while no text arrives.
    m_frame.setInterval(16);
    connect(&m_frame, &QTimer::timeout, this, &AnswerDocument::flush);
}

void AnswerDocument::render(const QString &markdown)
{
    // A text given here is newer than any scheduled one.
    m_frame.stop();
    m_pending = false;
    m_scheduled.clear();
    ++m_parses;
    // Keeping 0 claims nothing about the old blocks, so renderTail compares from the start.
    renderTail(0, parseMarkdown(markdown, m_options));
}

// Extends the caller's kept part by comparing the tail with the current blocks, so only what
// follows the first difference is rewritten. With 5 blocks, keep 3 and a tail of 3 whose first
// equals block 3 and whose second differs from block 4, first becomes 4 and two of the six blocks
// are written.
void AnswerDocument::renderTail(std::size_t keep, std::vector<TopBlock> tail)
{
    keep = std::min(keep, m_blocks.size());
    std::size_t first = keep;
    while (first - keep < tail.size() && first < m_blocks.size() && tail[first - keep] == m_blocks[first])
        ++first;
    // Both lists must end together. A tail that merely matches a shorter part goes on, so the
    // surplus old blocks are removed. When nothing differs, changed is not emitted.
    if (first - keep == tail.size() && first == m_blocks.size()) {
        m_lastWritten = 0;
        return;
    }
    std::vector<TopBlock> blocks;
    blocks.reserve(keep + tail.size());
    // Moving the elements out leaves m_blocks at its old length, which rewriteFrom still needs to
    // tell removal from appending.
    blocks.insert(blocks.end(), std::make_move_iterator(m_blocks.begin()),
                  std::make_move_iterator(m_blocks.begin() + static_cast<std::ptrdiff_t>(keep)));
    blocks.insert(blocks.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    rewriteFrom(first, std::move(blocks));
}

// A later text replaces one still waiting, but does not restart the timer, so a fast stream cannot
// hold rendering back.
void AnswerDocument::setMarkdown(const QString &markdown)
{
    m_scheduled = markdown;
    m_pending = true;
    if (!m_frame.isActive())
        m_frame.start();
}

void AnswerDocument::flush()
{
    if (!m_pending)
        return;
    m_pending = false;
    // The text is taken out first because render clears m_scheduled before it parses; passing the
    // member itself would hand it an emptied string.
    render(std::exchange(m_scheduled, QString()));
}

// The range begins with the separating paragraph break when the block has one. The last block
// stops at characterCount() - 1, as the count includes the document's final separator: cuts {0, 6}
// and a count of 12 give [0, 6) and [6, 11). An unknown index gives {0, 0}.
std::pair<int, int> AnswerDocument::blockRange(std::size_t index) const
{
    if (index >= m_cuts.size() || !m_document)
        return {0, 0};
    const int end = index + 1 < m_cuts.size() ? m_cuts[index + 1] : m_document->characterCount() - 1;
    return {m_cuts[index], end};
}

void AnswerDocument::editInPlace(const QString &key, const std::function<void(QTextCursor &, int, int)> &edit)
{
    m_lastWritten = 0;
    if (!m_document)
        return;
    int first = -1;
    QTextCursor cursor(m_document);
    // Groups the edits of all matching blocks into one change for the document's layout.
    cursor.beginEditBlock();
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        if (!holdsKey(m_blocks[i], key))
            continue;
        // Read anew for each match, since edits to earlier blocks have already moved the later
        // cuts.
        const auto [from, to] = blockRange(i);
        const int before = m_document->characterCount();
        edit(cursor, from, to);
        // An edit may replace a source by a picture: the blocks after it move by the difference.
        const int delta = m_document->characterCount() - before;
        // Replacing a 20-character source by one picture character gives a delta of -19 for each
        // later block. The edited block's own cut stays, because the change lies after it.
        for (std::size_t j = i + 1; j < m_cuts.size(); ++j)
            m_cuts[j] += delta;
        ++m_lastWritten;
        if (first < 0)
            first = static_cast<int>(i);
    }
    cursor.endEditBlock();
    if (first >= 0)
        emit changed(first);
}

// Cuts the document at block `first`, then writes the new blocks from there, recording a cut and a
// fresh flag for each. Blocks before `first` keep their text and recorded positions.
void AnswerDocument::rewriteFrom(std::size_t first, std::vector<TopBlock> blocks)
{
    if (!m_document)
        return;
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    bool fresh = m_endFresh;
    if (first < m_blocks.size()) {
        // The cut lies before the separating break, so the removal takes that break along and
        // leaves the cursor at the end of the kept block.
        cursor.setPosition(m_cuts[first]);
        // Removing the break after an empty block (a rule) gives the block the formats of the
        // block after the break; the kept block's own formats are put back.
        const QTextBlockFormat keptBlockFormat = cursor.blockFormat();
        const QTextCharFormat keptCharFormat = cursor.blockCharFormat();
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // Restores the state the old block started from, so the new one is written under the same
        // conditions as in an empty document.
        fresh = m_startedFresh[first];
        if (!fresh) {
            cursor.setBlockFormat(keptBlockFormat);
            cursor.setBlockCharFormat(keptCharFormat);
        } else {
            // The emptied block takes the next block's formats; until then it shows nothing.
            cursor.setBlockFormat(QTextBlockFormat());
            cursor.setBlockCharFormat(QTextCharFormat());
        }
    } else {
        cursor.movePosition(QTextCursor::End);
    }
    m_cuts.resize(first);
    m_startedFresh.resize(first);
    for (std::size_t i = first; i < blocks.size(); ++i) {
        // Recorded before the break is inserted, so the break belongs to the later block. After
        // "Hello" at 0 to 5 the next cut is 5, and that block's text starts at 6.
        m_cuts.push_back(cursor.position());
        m_startedFresh.push_back(fresh);
        if (!fresh) {
            // Explicit blank formats keep the new block from inheriting those of the block before
            // it, such as a heading's.
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            fresh = true;
        }
        writeTopBlock(cursor, blocks[i], m_builders, m_style, &fresh);
        if (!fresh)
            cursor.movePosition(QTextCursor::End);
    }
    // Lets a later append know whether it may take over the last block or needs a break first.
    m_endFresh = fresh;
    cursor.endEditBlock();
    m_lastWritten = static_cast<int>(blocks.size() - first);
    m_blocks = std::move(blocks);
    // Emitted after the blocks and cuts are in place, so a slot can already ask blockRange about
    // the new content.
    emit changed(static_cast<int>(first));
}

namespace {

// The map is sorted by property number, so equal formats give equal text whatever order their
// properties were set in.
QString formatText(const QTextFormat &format)
{
    QString out;
    QDebug debug(&out);
    debug.nospace();
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (it.key() == QTextFormat::ObjectIndex)
            continue;
        debug << Qt::hex << it.key() << Qt::dec << '=' << it.value() << ' ';
    }
    return out;
}

// Walks a frame's children in document order, going into nested frames with deeper padding and
// into tables cell by cell. The lists collected so far are shared by the whole recursion.
void dumpFrame(const QTextFrame *frame, QString &out, QList<const QTextList *> &lists, int depth)
{
    const QString pad(depth * 2, QLatin1Char(' '));
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child)) {
                out += pad + QStringLiteral("table %1x%2 ").arg(table->rows()).arg(table->columns())
                    + formatText(table->format()) + QLatin1Char('\n');
                for (int row = 0; row < table->rows(); ++row) {
                    for (int column = 0; column < table->columns(); ++column) {
                        const QTextTableCell cell = table->cellAt(row, column);
                        out += pad + QStringLiteral(" cell %1,%2\n").arg(row).arg(column);
                        for (auto inner = cell.begin(); !inner.atEnd(); ++inner) {
                            const QTextBlock block = inner.currentBlock();
                            out += pad + QStringLiteral("  block ") + formatText(block.blockFormat()) + QLatin1Char('\n');
                            for (auto f = block.begin(); !f.atEnd(); ++f)
                                out += pad + QStringLiteral("   [") + formatText(f.fragment().charFormat())
                                    + QStringLiteral("] ") + f.fragment().text() + QLatin1Char('\n');
                        }
                    }
                }
            } else {
                out += pad + QStringLiteral("frame ") + formatText(child->frameFormat()) + QLatin1Char('\n');
                dumpFrame(child, out, lists, depth + 1);
            }
            continue;
        }
        const QTextBlock block = it.currentBlock();
        out += pad + QStringLiteral("block ") + formatText(block.blockFormat());
        if (const QTextList *list = block.textList()) {
            // Lists are numbered by first appearance, the first one met being list#0. Two
            // neighbouring lists with equal formats thus still differ from a single continuous
            // one.
            if (!lists.contains(list))
                lists.append(list);
            out += QStringLiteral(" list#%1 item%2 ").arg(lists.indexOf(list)).arg(list->itemNumber(block))
                + formatText(list->format());
        }
        // An empty block has no fragments, so its character format would not show up otherwise.
        out += QStringLiteral(" charformat ") + formatText(block.charFormat()) + QLatin1Char('\n');
        for (auto f = block.begin(); !f.atEnd(); ++f)
            out += pad + QStringLiteral(" [") + formatText(f.fragment().charFormat()) + QStringLiteral("] ")
                + f.fragment().text() + QLatin1Char('\n');
    }
}

}  // namespace

QString dumpDocument(const QTextDocument &document)
{
    QString out;
    QList<const QTextList *> lists;
    dumpFrame(document.rootFrame(), out, lists, 0);
    return out;
}

}  // namespace dorvo::markdown

#include "dorvo/markdown/moc_answer_document.cpp"
