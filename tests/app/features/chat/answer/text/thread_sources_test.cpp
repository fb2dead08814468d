// The sources of a whole conversation follow its history: every answer's sources in history
// order, so a tag resolves against the first source with its number anywhere in the thread.
#include "test_sources.h"

#include <dorvo/chat/answer/text/thread_sources.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <gtest/gtest.h>

namespace dorvo::chat {
namespace {

std::vector<std::string> titlesOf(const std::vector<AnswerSource> &sources)
{
    std::vector<std::string> titles;
    for (const auto &source : sources)
        titles.push_back(source.get<api::ChatStreamSourceWebsiteDto>().website().title());
    return titles;
}

TEST(ThreadSources, FollowTheHistoryInOrderAndResolveTagsThreadWide)
{
    state::Container container;
    const auto hold = container.hold(threadSourcesProvider(std::nullopt));
    ThreadSourcesNotifier *sources = container.read(threadSourcesProvider(std::nullopt));
    EXPECT_TRUE(sources->state().empty());

    ThreadHistoryNotifier *history = container.read(threadHistoryProvider(std::nullopt));
    test::runTask(history->put(QStringLiteral("q1"), question()));
    test::runTask(history->put(QStringLiteral("a1"), answerWithSources({website(1, "first"), website(2, "second")})));
    test::runTask(history->put(QStringLiteral("a2"), answerWithSources({website(1, "later")})));
    // Dependants rebuild on a later turn of the event loop.
    EXPECT_TRUE(test::waitUntil([&] { return sources->state().size() == 3; }));
    EXPECT_EQ(titlesOf(sources->state()), (std::vector<std::string>{"first", "second", "later"}));
    EXPECT_EQ(citedSource(sources->state(), 1)->get<api::ChatStreamSourceWebsiteDto>().website().title(), "first");

    // A streamed answer's sources replace its entry in place, keeping the order.
    test::runTask(history->put(QStringLiteral("a1"), answerWithSources({website(3, "replaced")})));
    EXPECT_TRUE(test::waitUntil([&] { return sources->state().size() == 2; }));
    EXPECT_EQ(titlesOf(sources->state()), (std::vector<std::string>{"replaced", "later"}));
}

}  // namespace
}  // namespace dorvo::chat
