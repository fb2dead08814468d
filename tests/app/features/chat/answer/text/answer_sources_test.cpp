/*
 * Checks how a citation number finds its source in a conversation, and how milliseconds become a
 * clock text. For the first, a history of questions and answers is flattened into one list by
 * threadSourcesOf, and citedSource then looks numbers up in it.
 */
#include "test_sources.h"

#include <gtest/gtest.h>

namespace dorvo::chat {
namespace {

std::string titleOf(const std::optional<AnswerSource> &source)
{
    return source ? source->get<api::ChatStreamSourceWebsiteDto>().website().title() : std::string("none");
}

// Tags resolve against the sources of the whole thread: when two answers both cite 1, both
// chips show the first source with index 1.
TEST(AnswerSources, TagsResolveAgainstTheFirstSourceOfTheWholeThread)
{
    const std::vector<api::ChatMessageDto> history{question(), answerWithSources({website(1, "first"), website(2, "second")}), question(),
                                                   answerWithSources({website(1, "later-one"), website(3, "third")})};
    const std::vector<AnswerSource> sources = threadSourcesOf(history);
    ASSERT_EQ(sources.size(), 4U);
    EXPECT_EQ(titleOf(citedSource(sources, 1)), "first");
    EXPECT_EQ(titleOf(citedSource(sources, 3)), "third");
    EXPECT_EQ(titleOf(citedSource(sources, 9)), "none");
    EXPECT_EQ(titleOf(citedSource(sources, 0)), "none");
    // The list keeps history order: the first answer fills positions 0 and 1, the second 2 and 3,
    // and questions add nothing.
    EXPECT_EQ(citationIndexOf(sources[3]), 3);
    EXPECT_TRUE(threadSourcesOf({}).empty());
}

TEST(AnswerSources, FormatHmsPadsEachPart)
{
    EXPECT_EQ(formatHms(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(formatHms(61000), QStringLiteral("00:01:01"));
    EXPECT_EQ(formatHms(3725000), QStringLiteral("01:02:05"));
    // Milliseconds are cut off, not rounded: 3725999 is 3725 s, that is 1 h, 2 min and 5 s.
    EXPECT_EQ(formatHms(3725999), QStringLiteral("01:02:05"));
    EXPECT_EQ(formatHms(100LL * 3600 * 1000), QStringLiteral("100:00:00"));
}

}  // namespace
}  // namespace dorvo::chat
