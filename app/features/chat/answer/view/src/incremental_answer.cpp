#include "dorvo/chat/answer/view/incremental_answer.h"

#include <dorvo/chat/answer/text/normalize_answer_markdown.h>

#include <QStringView>

namespace dorvo::chat {

namespace {

bool isSpace(QChar c)
{
    return isTrimSpace(c.unicode());
}

bool isBlank(QStringView line)
{
    for (const QChar c : line) {
        if (!isSpace(c))
            return false;
    }
    return true;
}

// A line after a blank line that starts with this character begins a top-level block that no
// later text joins to what stands before: not indented (code, list continuation), no fence, no
// list marker (a loose list goes on), no quote mark that a title rule could pair across it.
bool beginsOwnBlock(QChar c)
{
    static const QStringView kExcluded = u"`~-+*\"'";
    return !isSpace(c) && !c.isDigit() && !kExcluded.contains(c);
}

// The normaliser's link and image title rules match "[text](url "title")": no match may reach
// from the segment into the text after it. A "[" without a later "]" could; so could a title
// that opens after "](url " and does not close inside the segment.
bool closedForNormaliser(QStringView segment)
{
    if (segment.lastIndexOf(u'[') > segment.lastIndexOf(u']'))
        return false;
    const qsizetype n = segment.size();
    for (qsizetype at = segment.indexOf(u"]("); at >= 0; at = segment.indexOf(u"](", at + 2)) {
        qsizetype k = at + 2;
        while (k < n && !isSpace(segment[k]))
            ++k;
        qsizetype w = k;
        while (w < n && isSpace(segment[w]))
            ++w;
        if (k == at + 2 || w == k)
            continue;
        if (w >= n)
            return false;
        const QChar quote = segment[w];
        if ((quote == u'"' || quote == u'\'') && segment.indexOf(quote, w + 1) < 0)
            return false;
    }
    return true;
}

}  // namespace

IncrementalAnswer::IncrementalAnswer(markdown::ParseOptions options) : m_options(std::move(options)) {}

std::vector<markdown::TopBlock> IncrementalAnswer::parse(const QString &raw)
{
    ++m_parses;
    return markdown::parseMarkdown(normalizeAnswerMarkdown(raw), m_options);
}

void IncrementalAnswer::replace(const QString &raw)
{
    m_raw = raw;
    m_split = 0;
    m_scanned = 0;
    m_frozen = 0;
    m_wholeOnly = raw.contains(u"]:");
    m_blocks = raw.isEmpty() ? std::vector<markdown::TopBlock>() : parse(raw);
}

void IncrementalAnswer::reset(const QString &raw, std::vector<markdown::TopBlock> blocks)
{
    m_raw = raw;
    m_split = 0;
    m_scanned = 0;
    m_frozen = 0;
    m_wholeOnly = raw.contains(u"]:");
    m_blocks = std::move(blocks);
}

std::size_t IncrementalAnswer::update(const QString &raw)
{
    const bool appended = raw.size() >= m_raw.size() && QStringView(raw).startsWith(m_raw);
    // A reference definition resolves links anywhere before it: nothing stays frozen.
    const qsizetype checkFrom = appended ? std::max<qsizetype>(0, m_raw.size() - 1) : 0;
    if (!appended)
        m_wholeOnly = false;
    if (raw.indexOf(u"]:", checkFrom) >= 0)
        m_wholeOnly = true;
    if (!appended || m_wholeOnly) {
        const bool wholeOnly = m_wholeOnly;
        replace(raw);
        m_wholeOnly = wholeOnly;
        return 0;
    }
    if (raw.size() == m_raw.size())
        return m_blocks.size();
    const std::size_t kept = m_frozen;
    m_raw = raw;
    std::vector<markdown::TopBlock> tail = parse(raw.mid(m_split));
    m_blocks.resize(m_frozen);
    m_blocks.insert(m_blocks.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    tryFreeze();
    return kept;
}

void IncrementalAnswer::tryFreeze()
{
    if (m_blocks.size() < m_frozen + 2)
        return;
    // The latest candidates first: the text after a blank line that starts a block of its own.
    const QStringView raw(m_raw);
    int tries = 0;
    const qsizetype stop = std::max(m_split, m_scanned);
    for (qsizetype start = raw.lastIndexOf(u'\n'); start >= stop && tries < 2;
         start = start > 0 ? raw.lastIndexOf(u'\n', start - 1) : -1) {
        const qsizetype candidate = start + 1;
        if (candidate >= raw.size() || !beginsOwnBlock(raw[candidate]))
            continue;
        const qsizetype previous = start > 0 ? raw.lastIndexOf(u'\n', start - 1) + 1 : 0;
        if (previous <= m_split || !isBlank(raw.mid(previous, start - previous)))
            continue;
        const QStringView segment = raw.mid(m_split, candidate - m_split);
        if (isBlank(segment) || !closedForNormaliser(segment))
            continue;
        ++tries;
        // The parse of the parts must be the parse of the whole, or the split is no boundary.
        std::vector<markdown::TopBlock> before = parse(segment.toString());
        std::vector<markdown::TopBlock> after = parse(raw.mid(candidate).toString());
        if (m_frozen + before.size() + after.size() != m_blocks.size())
            continue;
        if (!std::equal(before.begin(), before.end(), m_blocks.begin() + static_cast<std::ptrdiff_t>(m_frozen))
            || !std::equal(after.begin(), after.end(),
                           m_blocks.begin() + static_cast<std::ptrdiff_t>(m_frozen + before.size())))
            continue;
        m_frozen += before.size();
        m_split = candidate;
        break;
    }
    // The last line break may still be followed by a candidate's first character.
    m_scanned = std::max(m_scanned, raw.size() - 1);
}

}  // namespace dorvo::chat
