/*
 * Makes the messages of a thread for tests through the API's builders. A website is wrapped as an
 * AnswerSource, a list of these goes into the metadata of an answer, and a question carries an
 * empty list, so a history can mix both kinds. All answers share the same text and creation time;
 * only their sources tell them apart.
 */
#pragma once

#include <dorvo/chat/answer/text/answer_sources.h>

namespace dorvo::chat {

// Sources and messages of a thread for the tests: websites with a title, answers carrying them.
inline AnswerSource website(std::int64_t index, const std::string &title)
{
    return AnswerSource::of(api::ChatStreamSourceWebsiteDto::create([&](api::ChatStreamSourceWebsiteDtoBuilder &b) {
        b.setCitationIndex(index).setType(api::ChatStreamSourceType::WEBSITE);
        b.setWebsite(api::WebSearchWebsiteDto::create([&](api::WebSearchWebsiteDtoBuilder &w) {
            w.setTitle(title).setUrl("https://" + title + ".test").setFaviconUrl("");
        }));
    }));
}

inline api::ChatMessageDto answerWithSources(std::vector<AnswerSource> sources)
{
    return api::ChatMessageDto::create([&](api::ChatMessageDtoBuilder &b) {
        b.setRole(api::ChatMessageRole::ASSISTANT).setContent("answer").setCreatedAt(api::DateTime::utc(2024));
        b.setMetadata(api::ChatMessageMetadataDto::create([&](api::ChatMessageMetadataDtoBuilder &m) { m.setSources(sources); }));
    });
}

inline api::ChatMessageDto question()
{
    return api::ChatMessageDto::create([](api::ChatMessageDtoBuilder &b) {
        b.setRole(api::ChatMessageRole::USER).setContent("question").setCreatedAt(api::DateTime::utc(2024));
        b.setMetadata(api::ChatMessageMetadataDto::create([](api::ChatMessageMetadataDtoBuilder &m) { m.setSources(std::vector<AnswerSource>{}); }));
    });
}

}  // namespace dorvo::chat
