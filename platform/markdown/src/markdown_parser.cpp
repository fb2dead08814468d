#include "dorvo/markdown/markdown_events.h"

#include "entities.h"
#include "formula_delimiters.h"

#include <md4c.h>

#include <string>

namespace dorvo::markdown {

namespace {

// The stand-in for a "$" that may not open or close a formula: punctuation like "$" (so emphasis
// and autolinks around it parse alike) without a meaning of its own. Texts are read back from
// the unchanged source at the same offsets, so the reader still sees "$".
constexpr char kNeutralDollar = '%';

enum class Collect { None, CodeBlock, CodeSpan, Formula, Image };

struct ParseState {
    const char *buffer = nullptr;
    std::size_t size = 0;
    const std::string *original = nullptr;
    const ParseOptions *options = nullptr;

    std::vector<TopBlock> blocks;
    int depth = 0;
    int linkDepth = 0;
    // Emphasis, strong, strike-through and link spans entered and not yet left.
    std::vector<SpanKind> openSpans;
    QString pending;

    Collect collect = Collect::None;
    int nestedImages = 0;
    QString collected;
    QString collectedExtra;
    int collectedValue = 0;

    // The formula being read: where its source starts and ends in the buffer.
    long formulaFirst = -1;
    long formulaEnd = -1;

    // "$" signs to neutralise before the next pass; one per leaf block and pass, because a later
    // pairing depends on how the earlier one is settled.
    std::vector<std::size_t> neutralise;
    bool leafHasViolation = false;
    // The single "$" of the current leaf block that md4c paired or left as text, and those that
    // pairing them by the rule leaves over: neutralising all of these at once settles a line of
    // prices in one more pass instead of one pass per price.
    std::vector<std::size_t> leafDollars;
    std::vector<std::size_t> planned;

    // Where the current line's inline content starts among the current block's events.
    std::size_t lineStart = 0;

    TopBlock &current() { return blocks.back(); }

    // md4c 0.4.8 can leave a span open at the end of its block (an autolink that runs into a
    // table cell's "|"): spans end with their block, so the events stay balanced and a link
    // never reaches into later blocks. A span's late end is then ignored.
    void closeOpenSpans()
    {
        while (!openSpans.empty()) {
            push({Event::Type::LeaveSpan, std::uint8_t(openSpans.back()), 0, {}, {}});
            openSpans.pop_back();
        }
        linkDepth = 0;
    }

    void enterSpan(SpanKind kind, QString url = {})
    {
        if (kind == SpanKind::Link)
            ++linkDepth;
        openSpans.push_back(kind);
        push({Event::Type::EnterSpan, std::uint8_t(kind), 0, std::move(url), {}});
    }

    void leaveSpan(SpanKind kind)
    {
        if (openSpans.empty() || openSpans.back() != kind)
            return;
        openSpans.pop_back();
        if (kind == SpanKind::Link)
            --linkDepth;
        push({Event::Type::LeaveSpan, std::uint8_t(kind), 0, {}, {}});
    }

    void push(Event event)
    {
        if (blocks.empty())
            blocks.emplace_back();
        // A tag's prefix reaches back over the line's inline text, never over a block boundary,
        // a line break or an earlier tag.
        const bool endsLine = event.type == Event::Type::EnterBlock || event.type == Event::Type::LeaveBlock
            || (event.type == Event::Type::Text && event.kind != std::uint8_t(TextKind::Normal)
                && event.kind != std::uint8_t(TextKind::Code) && event.kind != std::uint8_t(TextKind::Formula)
                && event.kind != std::uint8_t(TextKind::Image));
        current().push_back(std::move(event));
        if (endsLine)
            lineStart = current().size();
    }

    QString textOf(const MD_CHAR *text, MD_SIZE size) const
    {
        if (text >= buffer && text < buffer + this->size) {
            const auto offset = static_cast<std::size_t>(text - buffer);
            return QString::fromUtf8(original->data() + offset, static_cast<qsizetype>(size));
        }
        return QString::fromUtf8(text, static_cast<qsizetype>(size));
    }

    QString attributeText(const MD_ATTRIBUTE &attribute) const
    {
        QString result;
        if (attribute.text == nullptr)
            return result;
        for (int i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
            const MD_OFFSET begin = attribute.substr_offsets[i];
            const MD_OFFSET end = attribute.substr_offsets[i + 1];
            const QString piece = textOf(attribute.text + begin, end - begin);
            switch (attribute.substr_types[i]) {
            case MD_TEXT_ENTITY:
                result += decodeEntity(piece);
                break;
            case MD_TEXT_NULLCHAR:
                result += QChar(0xFFFD);
                break;
            default:
                result += piece;
            }
        }
        return result;
    }

    void flushText()
    {
        if (pending.isEmpty())
            return;
        const QString run = std::exchange(pending, QString());
        if (linkDepth > 0 || !options->findTags) {
            push({Event::Type::Text, std::uint8_t(TextKind::Normal), 0, run, {}});
            return;
        }
        // The finder sees the line so far, so a tag's prefix may begin in an earlier run (before
        // bold text, say); code, formulas and images stand there as placeholders, where no tag
        // and no prefix is ever found.
        if (blocks.empty())
            blocks.emplace_back();
        QString line;
        std::vector<Piece> pieces;
        for (std::size_t i = lineStart; i < current().size(); ++i) {
            const Event &event = current()[i];
            if (event.type != Event::Type::Text)
                continue;
            const qsizetype start = line.size();
            if (event.kind == std::uint8_t(TextKind::Normal))
                line += event.text;
            else if (event.kind == std::uint8_t(TextKind::Code))
                line += QString(event.text.size(), QChar(QChar::ObjectReplacementCharacter));
            else
                line += QChar(QChar::ObjectReplacementCharacter);
            pieces.push_back({i, start, line.size()});
        }
        const qsizetype offset = line.size();
        line += run;
        qsizetype done = 0;  // in `run`
        for (const InlineTag &tag : options->findTags(line)) {
            if (tag.end <= offset + done || tag.end > line.size() || tag.end <= tag.start || tag.start < 0)
                continue;
            if (tag.start < offset && done == 0)
                cutEarlierText(pieces, tag.start);
            const qsizetype start = std::max(tag.start - offset, done);
            if (start > done)
                push({Event::Type::Text, std::uint8_t(TextKind::Normal), 0, run.mid(done, start - done), {}});
            push({Event::Type::Text, std::uint8_t(TextKind::Tag), 0, tag.payload, {}});
            done = tag.end - offset;
        }
        if (done < run.size())
            push({Event::Type::Text, std::uint8_t(TextKind::Normal), 0, run.mid(done), {}});
    }

    struct Piece {
        std::size_t index;
        qsizetype start;
        qsizetype end;
    };

    // Drops the line's earlier text from `from` on (the start of a tag's prefix); spans stay, so
    // the events remain balanced.
    void cutEarlierText(const std::vector<Piece> &pieces, qsizetype from)
    {
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
            if (it->end <= from)
                break;
            Event &event = current()[it->index];
            if (it->start < from && event.kind == std::uint8_t(TextKind::Normal))
                event.text.truncate(from - it->start);
            else
                current().erase(current().begin() + static_cast<std::ptrdiff_t>(it->index));
        }
    }

    SourceBytes source() const { return {buffer, size}; }

    void noteTextDollars(const MD_CHAR *text, MD_SIZE length)
    {
        if (text >= buffer && text < buffer + size)
            collectSingleDollars(source(), static_cast<std::size_t>(text - buffer), length, &leafDollars);
    }

    void settleLeaf()
    {
        pairFormulaDelimiters(source(), std::exchange(leafDollars, {}), &planned);
    }

    // An inline formula must open before a non-space and close after one, not before a digit
    // ("costs $5 and $10" is no formula); displayed ones may stand apart from their delimiters.
    void leaveFormula(bool display)
    {
        const QString tex = std::exchange(collected, QString());
        collect = Collect::None;
        if (display) {
            // Displayed formulas usually stand on lines of their own between their "$$".
            push({Event::Type::Text, std::uint8_t(TextKind::Formula), 1, tex.trimmed(), {}});
            return;
        }
        std::optional<std::size_t> opener;
        std::optional<std::size_t> closer;
        if (formulaFirst >= 0) {
            for (long i = formulaFirst - 1; i >= 0; --i) {
                if (buffer[i] == '$') {
                    opener = static_cast<std::size_t>(i);
                    break;
                }
            }
            for (auto i = static_cast<std::size_t>(formulaEnd); i < size; ++i) {
                if (buffer[i] == '$') {
                    closer = i;
                    break;
                }
            }
        }
        if (!opener || !closer) {
            // Nothing of the source to check or neutralise: it stays text as written.
            pending += QLatin1Char('$') + tex + QLatin1Char('$');
            return;
        }
        leafDollars.push_back(*opener);
        leafDollars.push_back(*closer);
        const bool openerBad = !canOpenFormula(source(), *opener);
        const bool closerBad = !canCloseFormula(source(), *closer);
        if (!openerBad && !closerBad) {
            push({Event::Type::Text, std::uint8_t(TextKind::Formula), 0, tex, {}});
            return;
        }
        if (!leafHasViolation) {
            neutralise.push_back(openerBad ? *opener : *closer);
            leafHasViolation = true;
        }
        pending += QLatin1Char('$') + tex + QLatin1Char('$');
    }
};

BlockKind blockKind(MD_BLOCKTYPE type)
{
    switch (type) {
    case MD_BLOCK_QUOTE: return BlockKind::Quote;
    case MD_BLOCK_UL: return BlockKind::BulletList;
    case MD_BLOCK_OL: return BlockKind::OrderedList;
    case MD_BLOCK_LI: return BlockKind::ListItem;
    case MD_BLOCK_HR: return BlockKind::ThematicBreak;
    case MD_BLOCK_H: return BlockKind::Heading;
    case MD_BLOCK_CODE: return BlockKind::Code;
    case MD_BLOCK_TABLE: return BlockKind::Table;
    case MD_BLOCK_THEAD: return BlockKind::TableHead;
    case MD_BLOCK_TBODY: return BlockKind::TableBody;
    case MD_BLOCK_TR: return BlockKind::TableRow;
    case MD_BLOCK_TH: return BlockKind::TableHeaderCell;
    case MD_BLOCK_TD: return BlockKind::TableCell;
    default: return BlockKind::Paragraph;
    }
}

int alignment(MD_ALIGN align)
{
    switch (align) {
    case MD_ALIGN_LEFT: return 1;
    case MD_ALIGN_CENTER: return 2;
    case MD_ALIGN_RIGHT: return 3;
    default: return 0;
    }
}

int enterBlock(MD_BLOCKTYPE type, void *detail, void *userdata)
{
    auto &state = *static_cast<ParseState *>(userdata);
    state.flushText();
    state.closeOpenSpans();
    state.leafHasViolation = false;
    state.settleLeaf();
    if (type == MD_BLOCK_DOC) {
        ++state.depth;
        return 0;
    }
    if (state.depth == 1)
        state.blocks.emplace_back();
    ++state.depth;
    Event event{Event::Type::EnterBlock, std::uint8_t(blockKind(type)), 0, {}, {}};
    switch (type) {
    case MD_BLOCK_OL:
        event.value = static_cast<int>(static_cast<MD_BLOCK_OL_DETAIL *>(detail)->start);
        break;
    case MD_BLOCK_LI: {
        const auto *item = static_cast<MD_BLOCK_LI_DETAIL *>(detail);
        event.value = item->is_task ? (item->task_mark == ' ' ? ' ' : 'x') : 0;
        break;
    }
    case MD_BLOCK_H:
        event.value = static_cast<int>(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level);
        break;
    case MD_BLOCK_TH:
    case MD_BLOCK_TD:
        event.value = alignment(static_cast<MD_BLOCK_TD_DETAIL *>(detail)->align);
        break;
    case MD_BLOCK_CODE:
        state.collect = Collect::CodeBlock;
        state.collected.clear();
        state.collectedExtra = state.attributeText(static_cast<MD_BLOCK_CODE_DETAIL *>(detail)->lang);
        return 0;
    default:
        break;
    }
    state.push(std::move(event));
    return 0;
}

int leaveBlock(MD_BLOCKTYPE type, void *, void *userdata)
{
    auto &state = *static_cast<ParseState *>(userdata);
    state.flushText();
    state.closeOpenSpans();
    state.leafHasViolation = false;
    state.settleLeaf();
    --state.depth;
    if (type == MD_BLOCK_DOC)
        return 0;
    if (type == MD_BLOCK_CODE) {
        QString code = std::exchange(state.collected, QString());
        if (code.endsWith(QLatin1Char('\n')))
            code.chop(1);
        state.collect = Collect::None;
        state.push({Event::Type::EnterBlock, std::uint8_t(BlockKind::Code), 0, std::exchange(state.collectedExtra, QString()), code});
        state.push({Event::Type::LeaveBlock, std::uint8_t(BlockKind::Code), 0, {}, {}});
        return 0;
    }
    state.push({Event::Type::LeaveBlock, std::uint8_t(blockKind(type)), 0, {}, {}});
    return 0;
}

int enterSpan(MD_SPANTYPE type, void *detail, void *userdata)
{
    auto &state = *static_cast<ParseState *>(userdata);
    if (state.collect == Collect::Image) {
        // Spans inside an image's description only shape its alternative text.
        if (type == MD_SPAN_IMG)
            ++state.nestedImages;
        return 0;
    }
    if (state.collect != Collect::None)
        return 0;
    state.flushText();
    switch (type) {
    case MD_SPAN_EM:
        state.enterSpan(SpanKind::Emphasis);
        break;
    case MD_SPAN_STRONG:
        state.enterSpan(SpanKind::Strong);
        break;
    case MD_SPAN_DEL:
        state.enterSpan(SpanKind::Strikethrough);
        break;
    case MD_SPAN_A:
        state.enterSpan(SpanKind::Link, state.attributeText(static_cast<MD_SPAN_A_DETAIL *>(detail)->href));
        break;
    case MD_SPAN_IMG:
        state.collect = Collect::Image;
        state.nestedImages = 0;
        state.collected = state.attributeText(static_cast<MD_SPAN_IMG_DETAIL *>(detail)->src);
        state.collectedExtra.clear();
        break;
    case MD_SPAN_CODE:
        state.collect = Collect::CodeSpan;
        state.collected.clear();
        break;
    case MD_SPAN_LATEXMATH:
    case MD_SPAN_LATEXMATH_DISPLAY:
        state.collect = Collect::Formula;
        state.collected.clear();
        state.formulaFirst = -1;
        state.formulaEnd = -1;
        break;
    default:
        break;
    }
    return 0;
}

int leaveSpan(MD_SPANTYPE type, void *, void *userdata)
{
    auto &state = *static_cast<ParseState *>(userdata);
    if (state.collect == Collect::Image) {
        if (type != MD_SPAN_IMG)
            return 0;
        if (state.nestedImages > 0) {
            --state.nestedImages;
            return 0;
        }
        state.collect = Collect::None;
        state.push({Event::Type::Text, std::uint8_t(TextKind::Image), 0, std::exchange(state.collected, QString()),
                    std::exchange(state.collectedExtra, QString())});
        return 0;
    }
    switch (type) {
    case MD_SPAN_CODE:
        if (state.collect != Collect::CodeSpan)
            return 0;
        state.collect = Collect::None;
        state.push({Event::Type::Text, std::uint8_t(TextKind::Code), 0, std::exchange(state.collected, QString()), {}});
        return 0;
    case MD_SPAN_LATEXMATH:
    case MD_SPAN_LATEXMATH_DISPLAY:
        if (state.collect != Collect::Formula) {
            // md4c 0.4.8 ends a formula whose start an autolink swallowed ("ftp://a$b $c$"):
            // the closing delimiter stays text, as written.
            if (state.collect == Collect::None)
                state.pending += QLatin1String(type == MD_SPAN_LATEXMATH_DISPLAY ? "$$" : "$");
            return 0;
        }
        state.leaveFormula(type == MD_SPAN_LATEXMATH_DISPLAY);
        return 0;
    default:
        break;
    }
    state.flushText();
    switch (type) {
    case MD_SPAN_EM:
        state.leaveSpan(SpanKind::Emphasis);
        break;
    case MD_SPAN_STRONG:
        state.leaveSpan(SpanKind::Strong);
        break;
    case MD_SPAN_DEL:
        state.leaveSpan(SpanKind::Strikethrough);
        break;
    case MD_SPAN_A:
        state.leaveSpan(SpanKind::Link);
        break;
    default:
        break;
    }
    return 0;
}

int text(MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size, void *userdata)
{
    auto &state = *static_cast<ParseState *>(userdata);
    switch (state.collect) {
    case Collect::CodeBlock:
    case Collect::CodeSpan:
        state.collected += type == MD_TEXT_NULLCHAR ? QString(QChar(0xFFFD)) : state.textOf(text, size);
        return 0;
    case Collect::Formula:
        if (text >= state.buffer && text < state.buffer + state.size) {
            const long offset = text - state.buffer;
            if (state.formulaFirst < 0)
                state.formulaFirst = offset;
            state.formulaEnd = offset + static_cast<long>(size);
        }
        state.collected += state.textOf(text, size);
        return 0;
    case Collect::Image:
        if (type == MD_TEXT_ENTITY)
            state.collectedExtra += decodeEntity(state.textOf(text, size));
        else if (type == MD_TEXT_SOFTBR || type == MD_TEXT_BR)
            state.collectedExtra += QLatin1Char(' ');
        else if (type != MD_TEXT_NULLCHAR)
            state.collectedExtra += state.textOf(text, size);
        return 0;
    case Collect::None:
        break;
    }
    switch (type) {
    case MD_TEXT_ENTITY:
        state.pending += decodeEntity(state.textOf(text, size));
        break;
    case MD_TEXT_NULLCHAR:
        state.pending += QChar(0xFFFD);
        break;
    case MD_TEXT_BR:
        state.flushText();
        state.push({Event::Type::Text, std::uint8_t(TextKind::HardBreak), 0, {}, {}});
        break;
    case MD_TEXT_SOFTBR:
        state.flushText();
        state.push({Event::Type::Text, std::uint8_t(TextKind::SoftBreak), 0, {}, {}});
        break;
    default:
        state.noteTextDollars(text, size);
        state.pending += state.textOf(text, size);
        break;
    }
    return 0;
}

}  // namespace

std::vector<TopBlock> parseMarkdown(const QString &markdown, const ParseOptions &options)
{
    const std::string original = markdown.toStdString();
    // md4c reads past the given length on a truncated link: the std::string's terminating NUL
    // keeps that read inside the buffer.
    std::string buffer = original;
    const MD_PARSER parser{0,
                           MD_DIALECT_GITHUB | MD_FLAG_LATEXMATHSPANS | MD_FLAG_NOHTML,
                           enterBlock,
                           leaveBlock,
                           enterSpan,
                           leaveSpan,
                           text,
                           nullptr,
                           nullptr};
    // Every pass that finds misplaced "$" neutralises at least one, so this ends.
    for (;;) {
        ParseState state;
        state.buffer = buffer.c_str();
        state.size = buffer.size();
        state.original = &original;
        state.options = &options;
        md_parse(buffer.c_str(), static_cast<MD_SIZE>(buffer.size()), &parser, &state);
        // The planned pairing first; single violations settle what it did not foresee.
        const std::vector<std::size_t> &fixes = state.planned.empty() ? state.neutralise : state.planned;
        if (fixes.empty())
            return std::move(state.blocks);
        for (const std::size_t offset : fixes)
            buffer[offset] = kNeutralDollar;
    }
}

}  // namespace dorvo::markdown
