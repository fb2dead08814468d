// A streamed answer parsed by its growth gives, after every chunk, the blocks of a whole parse of
// the same text; finished blocks freeze so the work per chunk stays small.
#include <dorvo/chat/answer/text/answer_rendering.h>
#include <dorvo/chat/answer/text/normalize_answer_markdown.h>
#include <dorvo/chat/answer/view/incremental_answer.h>

#include <gtest/gtest.h>

namespace dorvo::chat {
namespace {

// A reference parse, which normalizes the raw text and parses it from the start, is compared with
// IncrementalAnswer, which is given the same raw text as it grows. The parameterized test feeds
// each case in several chunk sizes and checks the blocks after every chunk, along with the count
// of leading blocks that update() reports as unchanged. The two tests at the end look at freezing:
// how much of a long answer is frozen once it is complete, and that nothing stays kept or frozen
// when earlier text no longer holds.
std::vector<markdown::TopBlock> wholeParse(const QString &raw)
{
    return markdown::parseMarkdown(normalizeAnswerMarkdown(raw), answerParseOptions());
}

// `name` becomes part of the test's name and has to stay unique once its punctuation is replaced.
// `text` is read as UTF-8, so escaped bytes may form one character.
struct StreamCase {
    const char *name;
    const char *text;
};

// Each text has something that may reach back over a block boundary, or looks like one.
const StreamCase kCases[] = {
    {"paragraphs", "First paragraph with a [link](https://a.test).\n\nSecond one [1].\n\nThird $x^2$ here.\n\nFourth."},
    {"loose list goes on after blank lines", "- one\n\n- two\n\ntext\n\n1. a\n\n2. b\n\n10. c\n\nend"},
    {"fence with blank lines and unindented lines",
     "Intro\n\n```python\ndef f():\n\n    return 1\n\nprint(f())\n```\n\nAfter the code.\n\n~~~\nx\n\ny\n~~~\n\nDone"},
    {"fence inside a list item then a top-level fence",
     "- a\n   ```\n   x\n\n```\ncode\n\nmore code\n```\n\nafter"},
    {"reference definition arrives later", "See [the docs][Docs] first.\n\nMore text.\n\n[docs]: https://d.test \"Doc\"\n\nTail"},
    {"title opened before a blank line", "[a](https://u.test \"title\n\nstill title\") tail\n\nNext paragraph"},
    {"single-quoted title across paragraphs", "[a](https://u.test 'it\n\nwent on') x\n\nOK"},
    {"bracket open across paragraphs", "[open bracket\n\nclosed](https://x.test \"t\")\n\nEnd"},
    {"setext heading and table", "Title\n=====\n\nPara\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nSub\n---\n\nlast"},
    {"quote and lazy line", "> quoted\nlazy\n\n> another\n\nplain\n\n\"Quoted start\" of a line\n\n'single'"},
    {"link-only lines", "[a](https://a.test)\n[b](https://b.test)\n\n[c](https://c.test)\n[d](https://d.test)\nword"},
    {"display formula and tags", "Area:\n\n$$\nA = \\pi r^2\n$$\n\nText \u3010Quelle [2]\u3011 and [3].\n\n$5 and $10"},
    {"carriage returns", "one\r\n\r\ntwo\r\rthree\r\n\r\nfour"},
    {"autolink running into a table cell's bar, then a tag", "\xef\xbf\xbd\n--:|\nhttp://.e|\n\n\\[3]t"},
    {"autolink taking a formula's opening dollar", "$^$\n\nftp://.t$n $y$"},
};

class IncrementalAnswerStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(IncrementalAnswerStreams, EveryPrefixParsesAsTheWholeText)
{
    const QString text = QString::fromUtf8(GetParam().text);
    // Step 1 stops at every position, including between a carriage return and its newline. Larger
    // steps can bring the end of one block and the start of the next in a single update.
    for (const int step : {1, 3, 17}) {
        IncrementalAnswer incremental(answerParseOptions());
        std::vector<markdown::TopBlock> previous;
        // Starts with the empty text and has no loop condition, because the full text must be
        // checked once before the break. With 40 characters and step 17, n runs 0, 17, 34, 40.
        for (qsizetype n = 0;; n = std::min<qsizetype>(n + step, text.size())) {
            const QString prefix = text.left(n);
            const std::size_t kept = incremental.update(prefix);
            ASSERT_EQ(incremental.blocks(), wholeParse(prefix)) << "step " << step << " after " << n << " characters";
            // What update says is unchanged really is.
            ASSERT_LE(kept, std::min(previous.size(), incremental.blocks().size()));
            for (std::size_t i = 0; i < kept; ++i)
                ASSERT_EQ(incremental.blocks()[i], previous[i]);
            // A copy of the blocks, needed because the next update() changes those held by
            // `incremental`.
            previous = incremental.blocks();
            if (n == text.size())
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, IncrementalAnswerStreams, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StreamCase> &info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "link-only lines" becomes "link_only_lines". The cast keeps bytes
                             // above 127 from reaching isalnum as negative values.
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(IncrementalAnswer, FinishedBlocksFreezeSoATailIsAllThatIsParsed)
{
    QString text;
    // arg() fills both %1 markers, so paragraph 7 also ends with the tag [7].
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("Paragraph %1 with **bold** words and a tag [%1].\n\n").arg(i);
    IncrementalAnswer incremental(answerParseOptions());
    for (qsizetype n = 0; n <= text.size(); n += 7) {
        incremental.update(text.left(n));
    }
    // The steps of 7 may stop short of the end, so the complete text is passed once more.
    incremental.update(text);
    EXPECT_EQ(incremental.blocks(), wholeParse(text));
    // All but the open block and the one before it are frozen.
    EXPECT_GE(incremental.frozenBlocks(), 58u);
}

TEST(IncrementalAnswer, AReferenceDefinitionOrAnEditedTextFallsBackToAWholeParse)
{
    IncrementalAnswer incremental(answerParseOptions());
    const QString start = QStringLiteral("Use [the guide][g].\n\nSecond.\n\nThird.\n\nFourth");
    incremental.update(start);
    incremental.update(start + QStringLiteral(" words"));
    // Without a frozen block at this point, the later check for zero frozen blocks would prove
    // nothing.
    ASSERT_GT(incremental.frozenBlocks(), 0u);
    // The definition turns the first paragraph's reference into a link.
    const QString defined = start + QStringLiteral("\n\n[g]: https://g.test");
    EXPECT_EQ(incremental.update(defined), 0u);
    EXPECT_EQ(incremental.blocks(), wholeParse(defined));
    EXPECT_EQ(incremental.frozenBlocks(), 0u);
    // A text that is no continuation (the server replaced the message) is parsed whole.
    const QString replaced = QStringLiteral("Other text.\n\nAnd more.");
    // A return of 0 tells the caller that no earlier block may be reused, so everything has to be
    // drawn again.
    EXPECT_EQ(incremental.update(replaced), 0u);
    EXPECT_EQ(incremental.blocks(), wholeParse(replaced));
}

}  // namespace
}  // namespace dorvo::chat
