#pragma once

#include "dorvo/markdown/markdown_events.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

class QTextCursor;
class QTextDocument;

namespace dorvo::markdown {

/// Colours and sizes of a rendered answer; the view fills them from its theme (the text colour is
/// the TextEdit's own).
struct AnswerStyle {
    QColor secondaryText{0x6b, 0x70, 0x75};
    QColor link{0x2f, 0x6f, 0xeb};
    QColor codeBackground{0xf2, 0xf3, 0xf5};
    QColor border{0xdd, 0xdf, 0xe3};
    QString monospaceFamily = QStringLiteral("monospace");
    /// Pixel size of body text.
    int fontPixelSize = 14;
    /// Space below paragraphs, lists, tables and code.
    qreal blockSpacing = 10;
    /// Indentation of each list level and each quote level.
    qreal listIndent = 22;
    qreal quoteIndent = 14;
};

/// A fenced or indented code block, with the key under which a later result (its highlighting)
/// is cached and announced.
struct CodeBlock {
    QString language;
    QString code;
    QString key;
    /// Left indentation of the block (inside lists and quotes).
    qreal indent = 0;
};

/// A formula's TeX source, with the key under which its picture is cached and announced.
struct Formula {
    QString tex;
    bool display = false;
    QString key;
};

struct Image {
    QString url;
    QString alt;
};

/// The property that carries a code block's or formula's key on what a builder writes.
inline constexpr int kAnswerKeyProperty = QTextFormat::UserProperty + 1;
/// The property that marks a code block's frame, with the code's language as its value.
inline constexpr int kAnswerCodeBlockProperty = QTextFormat::UserProperty + 2;
/// The property that marks an image's character, with the image's URL as its value.
inline constexpr int kAnswerImageProperty = QTextFormat::UserProperty + 3;

QString codeBlockKey(const QString &language, const QString &code);
QString formulaKey(const QString &tex, bool display);

/// What the answer view plugs into the document: each builder writes its element at the cursor.
struct AnswerBuilders {
    /// The format of a link's text to `url`, on top of the surrounding `base`.
    std::function<QTextCharFormat(const QString &url, const QTextCharFormat &base)> link;
    /// Writes the view of a citation tag with the number as written (or nothing at all).
    std::function<void(QTextCursor &, const QString &number, const QTextCharFormat &base)> citationTag;
    /// Writes a code block, starting in the cursor's empty block. Returns true when it leaves the
    /// cursor in a new empty block after what it wrote (as after a frame), false when the cursor
    /// stays at the end of its last block.
    std::function<bool(QTextCursor &, const CodeBlock &)> codeBlock;
    /// Writes an image inline.
    std::function<void(QTextCursor &, const Image &, const QTextCharFormat &base)> image;
    /// Writes a formula inline; a display formula stands in a centred block of its own.
    std::function<void(QTextCursor &, const Formula &, const QTextCharFormat &base)> formula;
};

/// Builders that show every element by its source: links as anchors, tags as "[n]" anchors
/// ("cite:n"), code in a shaded frame, formulas and images as their source text.
AnswerBuilders defaultAnswerBuilders(const AnswerStyle &style);

/// Writes one top-level block at the cursor. `fresh` says whether the cursor stands in an empty
/// block that the block may take over; on return it says the same of the cursor's new place.
void writeTopBlock(QTextCursor &cursor, const TopBlock &block, const AnswerBuilders &builders,
                   const AnswerStyle &style, bool *fresh);

/// The rendered answer in a document that a view shows and the user selects in. Rendering again
/// re-writes only the top-level blocks whose parse changed (while an answer streams, the last
/// one), so finished blocks keep their layout; the result is always the same as rendering the
/// whole text into an empty document.
class AnswerDocument : public QObject {
    Q_OBJECT

public:
    AnswerDocument(QTextDocument *document, AnswerBuilders builders, AnswerStyle style = {},
                   ParseOptions options = {}, QObject *parent = nullptr);

    /// Renders `markdown` at once.
    void render(const QString &markdown);
    /// Renders the latest of the texts given here at most once per frame (streamed answers).
    void setMarkdown(const QString &markdown);
    /// Renders a scheduled text now.
    void flush();
    /// Renders blocks parsed elsewhere: the first `keep` equal the current ones (the caller
    /// knows, so they are not compared), `tail` follows them.
    void renderTail(std::size_t keep, std::vector<TopBlock> tail);
    /// Lets `edit` change, in place and without changing the document's structure, each top-level
    /// block that holds a code block or formula with `key` or an image with that URL, given as the
    /// document range [from, to). A result that arrived later (highlighting, a formula's picture,
    /// an image's size) so lands in its own block only; the edit must leave the document as the
    /// builders would now write it.
    void editInPlace(const QString &key, const std::function<void(QTextCursor &, int from, int to)> &edit);
    /// The document range [from, to) of top-level block `index`.
    std::pair<int, int> blockRange(std::size_t index) const;

    /// The top-level blocks as rendered.
    const std::vector<TopBlock> &blocks() const { return m_blocks; }
    /// How many top-level blocks the last render or in-place edit wrote or changed.
    int lastWrittenBlocks() const { return m_lastWritten; }
    /// How many times text was parsed here (renders of whole texts).
    int parses() const { return m_parses; }

signals:
    /// The document changed from top-level block `first` on (a render or an in-place edit).
    void changed(int first);

private:
    void rewriteFrom(std::size_t first, std::vector<TopBlock> blocks);

    QPointer<QTextDocument> m_document;
    AnswerBuilders m_builders;
    AnswerStyle m_style;
    ParseOptions m_options;
    std::vector<TopBlock> m_blocks;
    // Where each block's removal starts (its separating paragraph break, when it has one) and
    // whether it began in an empty block it found there.
    std::vector<int> m_cuts;
    std::vector<bool> m_startedFresh;
    bool m_endFresh = true;
    int m_lastWritten = 0;
    int m_parses = 0;
    QString m_scheduled;
    bool m_pending = false;
    QTimer m_frame;
};

/// A text form of everything the document shows: frames, tables, lists, blocks with their formats
/// and fragments with theirs (object numbers aside). Two documents look alike when it is equal.
QString dumpDocument(const QTextDocument &document);

}  // namespace dorvo::markdown
