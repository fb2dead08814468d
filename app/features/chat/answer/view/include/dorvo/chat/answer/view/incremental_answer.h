#pragma once

#include <dorvo/markdown/markdown_events.h>

#include <QString>

#include <cstddef>
#include <vector>

namespace dorvo::chat {

/// The blocks of a streamed answer, normalised and parsed as a whole text would be, at a cost
/// that follows the growth rather than the length. Finished top-level blocks are frozen once
/// the text after a blank line starts a block of its own that no later text can join; only the
/// text after the last frozen block is normalised and parsed again. Anything that could reach
/// back over a frozen block (a reference definition, a text that is no continuation) falls back
/// to a whole parse.
class IncrementalAnswer {
public:
    explicit IncrementalAnswer(markdown::ParseOptions options);

    /// Takes the answer's whole raw text (as the server sent it so far) and returns how many of
    /// the leading blocks are unchanged since the last call; blocks() then holds all blocks.
    std::size_t update(const QString &raw);
    /// Parses `raw` whole (nothing frozen); later texts that continue it are parsed by growth.
    void replace(const QString &raw);
    /// Starts again from a text whose blocks are known (parsed earlier); nothing is frozen.
    void reset(const QString &raw, std::vector<markdown::TopBlock> blocks);
    /// The blocks of normalizeAnswerMarkdown(raw), parsed.
    const std::vector<markdown::TopBlock> &blocks() const { return m_blocks; }
    /// How many top-level blocks are frozen.
    std::size_t frozenBlocks() const { return m_frozen; }
    /// How many texts were normalised and parsed (whole or tail), for measurements.
    int parses() const { return m_parses; }

private:
    std::vector<markdown::TopBlock> parse(const QString &raw);
    void tryFreeze();

    markdown::ParseOptions m_options;
    QString m_raw;
    // Raw offset where the unfrozen tail starts, and how far candidates were looked for.
    qsizetype m_split = 0;
    qsizetype m_scanned = 0;
    // Once a reference definition shows up, every text is parsed whole.
    bool m_wholeOnly = false;
    std::vector<markdown::TopBlock> m_blocks;
    std::size_t m_frozen = 0;
    int m_parses = 0;
};

}  // namespace dorvo::chat
