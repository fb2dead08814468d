#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

namespace dorvo::markdown {

enum class BlockKind : std::uint8_t {
    Quote,
    BulletList,
    OrderedList,
    ListItem,
    ThematicBreak,
    Heading,
    Code,
    Paragraph,
    Table,
    TableHead,
    TableBody,
    TableRow,
    TableHeaderCell,
    TableCell,
};

enum class SpanKind : std::uint8_t { Emphasis, Strong, Link, Strikethrough };

enum class TextKind : std::uint8_t {
    Normal,
    /// A code span's text.
    Code,
    /// A formula's TeX source; `value` 1 for a display formula.
    Formula,
    /// An image: `text` is its URL, `extra` its alternative text.
    Image,
    /// A citation tag: `text` is its number as written.
    Tag,
    HardBreak,
    SoftBreak,
};

/// One step of a parsed answer, in document order. Blocks and spans come as balanced enter and
/// leave pairs; code blocks, code spans, formulas and images come whole, with their source.
struct Event {
    enum class Type : std::uint8_t { EnterBlock, LeaveBlock, EnterSpan, LeaveSpan, Text };

    Type type = Type::Text;
    /// A BlockKind, SpanKind or TextKind, by `type`.
    std::uint8_t kind = 0;
    /// Heading: level. Ordered list: first number. List: 1 when tight. List item: the task mark
    /// (0 none, ' ' open, 'x' done). Table cell: 0 default, 1 left, 2 centre, 3 right. Formula: 1
    /// when displayed.
    int value = 0;
    /// Text; a link's or image's URL; a code block's language.
    QString text;
    /// An image's alternative text; a code block's code.
    QString extra;

    bool operator==(const Event &) const = default;
};

/// The events of one top-level block of the answer.
using TopBlock = std::vector<Event>;

/// Finds the inline tags (citation tags, for answers) of a run of plain text, given the run after
/// the line's earlier inline text since the last tag or line break, in which code, formulas and
/// images stand as U+FFFC. Each match is its [start, end) in that text and its payload; a match
/// that starts before the run (a tag's prefix) removes the earlier text from there. Runs inside
/// code and links are never searched.
struct InlineTag {
    qsizetype start = 0;
    qsizetype end = 0;
    QString payload;
};
using InlineTagFinder = std::function<std::vector<InlineTag>(QStringView run)>;

struct ParseOptions {
    InlineTagFinder findTags;
};

/// Parses `markdown` with the answer dialect: GitHub's (tables, strike-through, task lists,
/// autolinks), raw HTML shown as text, and formulas between "$" (opened before a non-space,
/// closed after a non-space and not before a digit) or "$$".
std::vector<TopBlock> parseMarkdown(const QString &markdown, const ParseOptions &options = {});

}  // namespace dorvo::markdown
