/*
 * Checks that citation tags are found at the right place in a text, and that their digits become a
 * number with 0 standing for failure.
 */
#include <dorvo/chat/answer/text/citation_tags.h>

#include <gtest/gtest.h>

namespace dorvo::chat {
namespace {

// A match is the start, the end just past the tag, and the digits as written. In "See [1] and
// [23]." the first tag covers positions 4 to 6, hence {4, 7}.
struct Case {
    const char16_t *text;
    std::vector<CitationTagMatch> expected;
};

TEST(CitationTags, FindsNumbersInSquareBracketsWithTheirPrefix)
{
    const Case cases[] = {
        {u"See [1] and [23].", {{4, 7, QStringLiteral("1")}, {12, 16, QStringLiteral("23")}}},
        // Everything from the "【" up to the nearest tag goes with that tag.
        {u"Text 【Quelle: Handbuch [2]】 and [3]", {{5, 26, QStringLiteral("2")}, {32, 35, QStringLiteral("3")}}},
        {u"【a [1] b [2]", {{0, 6, QStringLiteral("1")}, {9, 12, QStringLiteral("2")}}},
        {u"【a 【b [4]", {{0, 9, QStringLiteral("4")}}},
        // Only on the same line.
        {u"【a\n[1]", {{3, 6, QStringLiteral("1")}}},
        {u"【no tag follows", {}},
        {u"[x] [12a] [] [ 1] [-1] [1.5]", {}},
        {u"[[7]]", {{1, 4, QStringLiteral("7")}}},
        {u"[0042]", {{0, 6, QStringLiteral("0042")}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(findCitationTags(QString::fromUtf16(c.text)), c.expected) << QString::fromUtf16(c.text).toStdString();
}

TEST(CitationTags, NumbersThatDoNotParseAreZero)
{
    EXPECT_EQ(citationNumber(u"7"), 7);
    EXPECT_EQ(citationNumber(u"0042"), 42);
    // Twenty digits do not fit into 64 bits, and the result is 0, the same as for empty text.
    EXPECT_EQ(citationNumber(u"99999999999999999999"), 0);
    EXPECT_EQ(citationNumber(u""), 0);
}

}  // namespace
}  // namespace dorvo::chat
