#pragma once

// A stored answer of the new chat that cites websites, for tests of how tags find their sources.

#include <dorvo/chat/answer/text/answer_sources.h>
#include <dorvo/chat/state/thread_history.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <QList>
#include <QString>

#include <string>
#include <vector>

namespace dorvo::chat::answer::testing {

/// Puts, under `key` in the new chat's history, an answer whose sources are websites with these
/// citation numbers, each titled "site<n>".
inline void putAnswerCitingWebsites(state::Container &container, const QString &key, const QList<int> &numbers)
{
    std::vector<AnswerSource> sources;
    for (const int number : numbers) {
        sources.push_back(AnswerSource::of(api::ChatStreamSourceWebsiteDto::create([&](api::ChatStreamSourceWebsiteDtoBuilder &b) {
            b.setCitationIndex(number).setType(api::ChatStreamSourceType::WEBSITE);
            b.setWebsite(api::WebSearchWebsiteDto::create([&](api::WebSearchWebsiteDtoBuilder &w) {
                const std::string title = "site" + std::to_string(number);
                w.setTitle(title).setUrl("https://" + title + ".test").setFaviconUrl("");
            }));
        })));
    }
    const auto message = api::ChatMessageDto::create([&](api::ChatMessageDtoBuilder &b) {
        b.setRole(api::ChatMessageRole::ASSISTANT).setContent("earlier").setCreatedAt(api::DateTime::utc(2024));
        b.setMetadata(api::ChatMessageMetadataDto::create([&](api::ChatMessageMetadataDtoBuilder &m) { m.setSources(sources); }));
    });
    test::runTask(container.read(threadHistoryProvider(std::nullopt))->put(key, message));
}

}  // namespace dorvo::chat::answer::testing
