#include <dorvo/chat/answer/text/answer_sources.h>

#include <gtest/gtest.h>

namespace dorvo::chat {
namespace {

AnswerSource website(std::int64_t index, const std::string &title)
{
    return AnswerSource::of(api::ChatStreamSourceWebsiteDto::create([&](api::ChatStreamSourceWebsiteDtoBuilder &b) {
        b.setCitationIndex(index).setType(api::ChatStreamSourceType::WEBSITE);
        b.setWebsite(api::WebSearchWebsiteDto::create([&](api::WebSearchWebsiteDtoBuilder &w) {
            w.setTitle(title).setUrl("https://" + title + ".test").setFaviconUrl("");
        }));
    }));
}

api::ChatMessageDto answer(std::vector<AnswerSource> sources)
{
    return api::ChatMessageDto::create([&](api::ChatMessageDtoBuilder &b) {
        b.setRole(api::ChatMessageRole::ASSISTANT).setContent("answer").setCreatedAt(api::DateTime::utc(2024));
        b.setMetadata(api::ChatMessageMetadataDto::create([&](api::ChatMessageMetadataDtoBuilder &m) { m.setSources(sources); }));
    });
}

api::ChatMessageDto question()
{
    return api::ChatMessageDto::create([](api::ChatMessageDtoBuilder &b) {
        b.setRole(api::ChatMessageRole::USER).setContent("question").setCreatedAt(api::DateTime::utc(2024));
        b.setMetadata(api::ChatMessageMetadataDto::create([](api::ChatMessageMetadataDtoBuilder &m) { m.setSources(std::vector<AnswerSource>{}); }));
    });
}

std::string titleOf(const std::optional<AnswerSource> &source)
{
    return source ? source->get<api::ChatStreamSourceWebsiteDto>().website().title() : std::string("none");
}

// Tags resolve against the sources of the whole thread: when two answers both cite 1, both
// chips show the first source with index 1.
TEST(AnswerSources, TagsResolveAgainstTheFirstSourceOfTheWholeThread)
{
    const std::vector<api::ChatMessageDto> history{question(), answer({website(1, "first"), website(2, "second")}), question(),
                                                   answer({website(1, "later-one"), website(3, "third")})};
    const std::vector<AnswerSource> sources = threadSourcesOf(history);
    ASSERT_EQ(sources.size(), 4U);
    EXPECT_EQ(titleOf(citedSource(sources, 1)), "first");
    EXPECT_EQ(titleOf(citedSource(sources, 3)), "third");
    EXPECT_EQ(titleOf(citedSource(sources, 9)), "none");
    EXPECT_EQ(titleOf(citedSource(sources, 0)), "none");
    EXPECT_EQ(citationIndexOf(sources[3]), 3);
    EXPECT_TRUE(threadSourcesOf({}).empty());
}

TEST(AnswerSources, FormatHmsPadsEachPart)
{
    EXPECT_EQ(formatHms(0), QStringLiteral("00:00:00"));
    EXPECT_EQ(formatHms(61000), QStringLiteral("00:01:01"));
    EXPECT_EQ(formatHms(3725000), QStringLiteral("01:02:05"));
    EXPECT_EQ(formatHms(3725999), QStringLiteral("01:02:05"));
    EXPECT_EQ(formatHms(100LL * 3600 * 1000), QStringLiteral("100:00:00"));
}

}  // namespace
}  // namespace dorvo::chat
