// The thread list, the thread map and the lookup of one thread, against the stand-in core API.
#include "chat_fixture.h"

#include <dorvo/chat/state/chat_threads.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace dorvo::chat::testing {
namespace {

using shell::LogLevel;

// Tests for the paginated list, the map of single threads and the lookup that uses both.
// GoogleTest builds a new object for each test, so canned answers, request counts and notifiers
// start fresh. A test sets its answers first, loads the list, then changes an answer to steer the
// next request; several tests hold a task unfinished to look at the state while its request is
// under way.
class ChatThreadsTest : public ::testing::Test {
protected:
    ChatFixture f;

    // Set the answer for the thread list before calling this, since the first load starts here.
    // The hold goes into the fixture and so outlasts this function, as callers go on using the raw
    // pointer. Waiting ends when loading ends, even with an error, so a caller that needs items
    // must know that the load succeeded.
    ChatThreadPaginationNotifier *loadedList()
    {
        f.holds.push_back(f.container.hold(chatThreadPaginationProvider));
        auto *list = f.container.read(chatThreadPaginationProvider);
        EXPECT_TRUE(ChatFixture::eventually([list] { return !list->isLoading(); }));
        return list;
    }
    // Needs a state that has a value: the result of valueOrNull is dereferenced unchecked, so this
    // must not be used on a list whose first page failed.
    static std::vector<std::string> ids(ChatThreadPaginationNotifier *list)
    {
        std::vector<std::string> ids;
        for (const auto &thread : list->state().valueOrNull()->items)
            ids.push_back(thread.id());
        return ids;
    }
    // Runs the task to its end and takes it by value, so a task started earlier has to be moved
    // in.
    api::UiResponseModel run(QCoro::Task<api::UiResponseModel> task) { return test::runTask(std::move(task)); }
};

TEST_F(ChatThreadsTest, TheFirstPageAsksForTwentyNewestFirst)
{
    f.backend.setResponse("GET", "/chat/threads",
                          ok(pageJson({threadJson("a", "A", 3), threadJson("b", "B", 2)}, true, std::string("p2"))));
    auto *list = loadedList();
    const auto &state = *list->state().valueOrNull();
    EXPECT_EQ(ids(list), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(state.nextPageToken, std::optional<QString>(QStringLiteral("p2")));
    EXPECT_FALSE(state.hasReachedMax);
    const auto requests = f.backend.requests();
    ASSERT_FALSE(requests.empty());
    // The first request carries no pageToken; only later pages add one.
    EXPECT_EQ(requests.back().target, "/chat/threads?sort=-updatedAt&pageSize=20");
}

TEST_F(ChatThreadsTest, APageWithoutTokenEndsTheList)
{
    // The page claims that more follows but gives no token. Without a token there is nothing to
    // ask for, so the missing token wins over the flag and the list counts as ended.
    f.backend.setResponse("GET", "/chat/threads", ok(pageJson({threadJson("a", "A")}, true, std::nullopt)));
    auto *list = loadedList();
    EXPECT_TRUE(list->state().valueOrNull()->hasReachedMax);
    test::runTask(list->loadMore());
    // Still 1 after loadMore: an ended list returns without a second request.
    EXPECT_EQ(f.requestsTo("GET", "/chat/threads"), 1);
}

TEST_F(ChatThreadsTest, AnEmptyAnswerIsAnEmptyEndedList)
{
    // An answer with no page in it is not an error here; it gives a value with no items, and the
    // list has ended.
    f.backend.setResponse("GET", "/chat/threads", test::CannedResponse());
    auto *list = loadedList();
    EXPECT_TRUE(list->state().valueOrNull()->items.empty());
    EXPECT_TRUE(list->state().valueOrNull()->hasReachedMax);
}

TEST_F(ChatThreadsTest, AFailedFirstPageIsTheListsError)
{
    // Created before the load, so that the error logged during it is captured.
    LogCapture logs;
    f.backend.setResponse("GET", "/chat/threads", apiError(500, "internal_error"));
    auto *list = loadedList();
    EXPECT_TRUE(list->state().hasError());
    EXPECT_TRUE(logs.has(LogLevel::Error, QStringLiteral("API error while retrieving chat threads")));
}

TEST_F(ChatThreadsTest, TheNextPageAddsOnlyNewThreads)
{
    f.backend.setResponse("GET", "/chat/threads",
                          ok(pageJson({threadJson("a", "A", 3), threadJson("b", "B", 2)}, true, std::string("p2"))));
    auto *list = loadedList();
    // Replaces the answer for the same route. The pages overlap in "b", as happens when threads
    // shift between two requests: a, b plus b, c must give a, b, c with "b" kept once.
    f.backend.setResponse("GET", "/chat/threads",
                          ok(pageJson({threadJson("b", "B", 2), threadJson("c", "C", 1)}, false, std::nullopt)));
    test::runTask(list->loadMore());
    EXPECT_EQ(ids(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(list->state().valueOrNull()->hasReachedMax);
    EXPECT_FALSE(list->isLoadingMore());
    EXPECT_EQ(f.backend.requests().back().target, "/chat/threads?sort=-updatedAt&pageSize=20&pageToken=p2");
}

TEST_F(ChatThreadsTest, AFailedNextPageKeepsAThreadThatArrivedMeanwhile)
{
    LogCapture logs;
    f.backend.setResponse("GET", "/chat/threads", ok(pageJson({threadJson("a", "A")}, true, std::string("p2"))));
    auto *list = loadedList();
    // The delay keeps the request open long enough to add a thread before the failure arrives.
    f.backend.setResponse("GET", "/chat/threads",
                          test::CannedResponse::afterDelay(std::chrono::milliseconds(200), apiError(500, "internal_error")));
    // A QCoro task runs at once up to its first suspension, so the loading flag is already set
    // when the call returns.
    auto more = list->loadMore();
    EXPECT_TRUE(list->isLoadingMore());
    list->addThread(fromJson<api::ChatThreadDto>(threadJson("new", "From a stream", 9)));
    test::runTask(std::move(more));
    // The failure may only clear the loading flag. Putting back the list as it was before the
    // request would give just "a" and lose the new thread.
    EXPECT_EQ(ids(list), (std::vector<std::string>{"new", "a"}));
    EXPECT_FALSE(list->isLoadingMore());
    // The end is not reached after a failure, so the list can still ask for the page again.
    EXPECT_FALSE(list->state().valueOrNull()->hasReachedMax);
    EXPECT_TRUE(logs.has(LogLevel::Error, QStringLiteral("API error while loading more chat threads")));
}

TEST_F(ChatThreadsTest, AThreadAddedWhileAPageLoadsStaysBeforeThatPage)
{
    // The page was asked for before the stream created the thread, so it does not hold it; a page
    // that does hold it keeps its own copy and no duplicate.
    struct Case {
        const char *name;
        bool reload;
        bool pageHoldsIt;
        std::vector<std::string> expected;
    };
    // The order is the same in all three cases. What tells them apart is the title of the first
    // item, checked at the end, and that "new" appears once even when the page holds it too.
    const Case cases[] = {
        {"first load", false, false, {"new", "a", "b"}},
        {"reload", true, false, {"new", "a", "b"}},
        {"reload whose page holds it", true, true, {"new", "a", "b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A separate fixture for each case, so that no list or canned answer carries over from the
        // one before.
        ChatFixture fixture;
        std::vector<json> page{threadJson("a", "A", 3), threadJson("b", "B", 2)};
        if (c.pageHoldsIt)
            page.insert(page.begin(), threadJson("new", "From the server", 9));
        const auto slowPage = test::CannedResponse::afterDelay(std::chrono::milliseconds(200),
                                                               ok(pageJson(page, false, std::nullopt)));
        // A reload needs a quick first page with only "a"; the slow page replaces it just before
        // the list is invalidated. In the first case the slow page is itself the first load.
        fixture.backend.setResponse("GET", "/chat/threads", c.reload ? ok(pageJson({threadJson("a", "A", 3)}, false, std::nullopt)) : slowPage);
        fixture.holds.push_back(fixture.container.hold(chatThreadPaginationProvider));
        auto *list = fixture.container.read(chatThreadPaginationProvider);
        if (c.reload) {
            ASSERT_TRUE(ChatFixture::eventually([list] { return !list->isLoading(); }));
            fixture.backend.setResponse("GET", "/chat/threads", slowPage);
            list->invalidate();
            // Adding the thread before the reload has begun would test a change to a settled list,
            // not one made during a load.
            ASSERT_TRUE(ChatFixture::eventually([list] { return list->isLoading(); }));
        }
        list->addThread(fromJson<api::ChatThreadDto>(threadJson("new", "From a stream", 9)));
        // Only the slow page holds "b".
        ASSERT_TRUE(ChatFixture::eventually([list] {
            const auto shown = ids(list);
            return !list->isLoading() && std::find(shown.begin(), shown.end(), "b") != shown.end();
        }));
        EXPECT_EQ(ids(list), c.expected);
        // When both sides have the thread, the server's copy replaces the one from the stream.
        EXPECT_EQ(list->state().valueOrNull()->items.front().title(), c.pageHoldsIt ? "From the server" : "From a stream");
        EXPECT_TRUE(list->state().valueOrNull()->hasReachedMax) << "the page's token and flags stand";
    }
}

TEST_F(ChatThreadsTest, RenamingMovesTheThreadToTheTopAndSaysSo)
{
    f.backend.setResponse("GET", "/chat/threads",
                          ok(pageJson({threadJson("a", "A", 3), threadJson("b", "B", 2), threadJson("c", "C", 1)}, false,
                                      std::nullopt)));
    f.backend.setResponse("PUT", "/chat/threads/{chatThreadId}/title", ok(threadJson("c", "Renamed", 4)));
    auto *list = loadedList();
    const auto result = run(list->updateTitle(QStringLiteral("c"), QStringLiteral("Renamed")));
    EXPECT_EQ(result.type(), api::UiResponseType::success);
    EXPECT_EQ(result.localizedMessage(api::MessageContext::English()), QStringLiteral("Chat renamed successfully"));
    EXPECT_EQ(result.localizedMessage(api::MessageContext::German()), QStringLiteral("Chat erfolgreich umbenannt"));
    // "c" was last and moves to the front, while "a" and "b" keep their order.
    EXPECT_EQ(ids(list), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(list->state().valueOrNull()->items.front().title(), "Renamed");
    // The body is the bare title, not a JSON object. As this looks at the last request, it also
    // shows that no reload followed the rename.
    EXPECT_EQ(f.backend.requests().back().body, "Renamed");
}

TEST_F(ChatThreadsTest, AFailedRenameUndoesOnlyThatThreadAndKeepsANewOne)
{
    LogCapture logs;
    f.backend.setResponse("GET", "/chat/threads",
                          ok(pageJson({threadJson("a", "A", 3), threadJson("b", "B", 2), threadJson("c", "C", 1)}, false,
                                      std::nullopt)));
    f.backend.setResponse("PUT", "/chat/threads/{chatThreadId}/title",
                          test::CannedResponse::afterDelay(std::chrono::milliseconds(200), apiError(403, "user_insufficient_permission")));
    auto *list = loadedList();
    // Gives the map its own copy of "c", so that the early change and the undo can be checked in
    // both places.
    f.container.read(chatThreadMapProvider)->put(fromJson<api::ChatThreadDto>(threadJson("c", "C", 1)));
    auto rename = list->updateTitle(QStringLiteral("c"), QStringLiteral("Renamed"));
    // The answer is still 200 ms away, so the list and the map already show the new title before
    // the server has agreed.
    EXPECT_EQ(ids(list), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(f.container.read(chatThreadMapProvider)->find(QStringLiteral("c"))->title(), "Renamed");
    list->addThread(fromJson<api::ChatThreadDto>(threadJson("new", "Arrived", 9)));
    const auto result = run(std::move(rename));
    EXPECT_EQ(result.type(), api::UiResponseType::error);
    // Traced: c, a, b becomes new, c, a, b when the thread arrives; the undo then takes "c" from
    // near the top and puts it back after "b". Using its old index 2 as it stands would give new,
    // a, c, b, and restoring the whole old list would drop "new".
    EXPECT_EQ(ids(list), (std::vector<std::string>{"new", "a", "b", "c"}));
    EXPECT_EQ(list->state().valueOrNull()->items.back().title(), "C");
    EXPECT_EQ(f.container.read(chatThreadMapProvider)->find(QStringLiteral("c"))->title(), "C");
    EXPECT_TRUE(logs.has(LogLevel::Error, QStringLiteral("API error while updating chat thread title")));

    // Without an explanation from the server the result says only that something went wrong.
    f.backend.setResponse("PUT", "/chat/threads/{chatThreadId}/title", test::CannedResponse::droppedConnection());
    // A dropped connection brings no API error, so it takes another path than the 403 above: a
    // general message, and a log line that names the thread.
    const auto dropped = run(list->updateTitle(QStringLiteral("a"), QStringLiteral("X")));
    EXPECT_EQ(dropped.localizedMessage(api::MessageContext::English()), QStringLiteral("An error occurred"));
    EXPECT_EQ(dropped.localizedMessage(api::MessageContext::German()), QStringLiteral("Ein Fehler ist aufgetreten"));
    // "a" would have moved to the top, so finding it behind "new" shows that this path undoes the
    // move as well.
    EXPECT_EQ(ids(list), (std::vector<std::string>{"new", "a", "b", "c"}));
    EXPECT_TRUE(logs.has(LogLevel::Error, QStringLiteral("Failed to update chat thread title: a")));
}

TEST_F(ChatThreadsTest, DeletingRemovesTheThreadAndAFailureBringsItBackInPlace)
{
    LogCapture logs;
    f.backend.setResponse("GET", "/chat/threads",
                          ok(pageJson({threadJson("a", "A", 3), threadJson("b", "B", 2), threadJson("c", "C", 1)}, false,
                                      std::nullopt)));
    auto *list = loadedList();
    // No answer for DELETE has been set in this test yet, so this first deletion relies on the
    // backend's default one.
    const auto deleted = run(list->deleteThread(QStringLiteral("a")));
    EXPECT_EQ(deleted.localizedMessage(api::MessageContext::English()), QStringLiteral("Chat deleted successfully"));
    EXPECT_EQ(deleted.localizedMessage(api::MessageContext::German()), QStringLiteral("Chat erfolgreich gelöscht"));
    EXPECT_EQ(ids(list), (std::vector<std::string>{"b", "c"}));

    f.backend.setResponse("DELETE", "/chat/threads/{chatThreadId}",
                          test::CannedResponse::afterDelay(std::chrono::milliseconds(200), apiError(500, "internal_error")));
    // The map needs an entry for "c", or its removal and return could not be seen.
    f.container.read(chatThreadMapProvider)->put(fromJson<api::ChatThreadDto>(threadJson("c", "C", 1)));
    auto removal = list->deleteThread(QStringLiteral("c"));
    // The thread leaves the list and the map at once, before the delayed answer arrives.
    EXPECT_EQ(ids(list), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(f.container.read(chatThreadMapProvider)->find(QStringLiteral("c")));
    list->addThread(fromJson<api::ChatThreadDto>(threadJson("new", "Arrived", 9)));
    const auto failed = run(std::move(removal));
    EXPECT_EQ(failed.type(), api::UiResponseType::error);
    // "c" stood at index 1 in b, c. With "new" now in front it belongs at index 2, so its place
    // follows its neighbours and not the old number.
    EXPECT_EQ(ids(list), (std::vector<std::string>{"new", "b", "c"}));
    EXPECT_TRUE(f.container.read(chatThreadMapProvider)->find(QStringLiteral("c")));
    EXPECT_TRUE(logs.has(LogLevel::Error, QStringLiteral("API error while deleting chat thread")));
}

TEST_F(ChatThreadsTest, StateComparesItemByItemAndPrintsItsFields)
{
    ChatThreadPaginationState a;
    a.items = {fromJson<api::ChatThreadDto>(threadJson("a", "A"))};
    ChatThreadPaginationState b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // The id stays the same and only the title differs, so a comparison by id alone would wrongly
    // call the two states equal.
    b.items = {fromJson<api::ChatThreadDto>(threadJson("a", "A2"))};
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
    ChatThreadPaginationState empty;
    // A missing token prints as null, and the default sort and page size are the ones seen in the
    // query of the first request.
    EXPECT_EQ(empty.toString(), QStringLiteral("ChatThreadPaginationState(items: [], nextPageToken: null, hasReachedMax: "
                                               "false, isLoadingMore: false, sort: -updatedAt, pageSize: 20)"));
}

TEST_F(ChatThreadsTest, TheLookupTriesTheListThenTheMapThenTheServerOnce)
{
    f.backend.setResponse("GET", "/chat/threads", ok(pageJson({threadJson("listed", "In the list")}, false, std::nullopt)));
    f.backend.setResponse("GET", "/chat/threads/{chatThreadId}", ok(threadJson("far", "Beyond the pages")));
    // Called only for its effect: the list has to be loaded before the lookups, so that "listed"
    // can be found there.
    loadedList();
    const auto lookup = [this](const QString &id) {
        f.holds.push_back(f.container.hold(chatThreadProvider(id)));
        auto *thread = f.container.read(chatThreadProvider(id));
        EXPECT_TRUE(ChatFixture::eventually([thread] { return !thread->isLoading(); }));
        // The state's value is itself an optional thread, so this is an optional within an
        // optional. value_or flattens it: no value yet, a failure and no such thread all come out
        // empty. The callers below dereference the result and so expect a hit.
        return thread->state().valueOrNull().value_or(std::nullopt);
    };
    EXPECT_EQ(lookup(QStringLiteral("listed"))->title(), "In the list");
    f.container.read(chatThreadMapProvider)->put(fromJson<api::ChatThreadDto>(threadJson("mapped", "In the map")));
    EXPECT_EQ(lookup(QStringLiteral("mapped"))->title(), "In the map");
    // Two lookups and no request for a single thread: the list answered the first, the map the
    // second.
    EXPECT_EQ(f.requestsTo("GET", "/chat/threads/{chatThreadId}"), 0);

    EXPECT_EQ(lookup(QStringLiteral("far"))->title(), "Beyond the pages");
    EXPECT_EQ(f.requestsTo("GET", "/chat/threads/{chatThreadId}"), 1);
    // A fetched thread is stored in the map, which the lookup itself consults.
    EXPECT_TRUE(f.container.read(chatThreadMapProvider)->find(QStringLiteral("far")));
    // Gives the lookup time to react to that change in the map; it must not fetch the thread
    // again.
    ChatFixture::settle(10);
    EXPECT_EQ(f.requestsTo("GET", "/chat/threads/{chatThreadId}"), 1);
}

TEST_F(ChatThreadsTest, AThreadOpenedWhileTheListLoadsIsFetchedOnItsOwn)
{
    // This page is slow and also empty, so the title "Fetched" can only come from the request for
    // the single thread.
    f.backend.setResponse("GET", "/chat/threads",
                          test::CannedResponse::afterDelay(std::chrono::milliseconds(300), ok(pageJson({}, false, std::nullopt))));
    f.backend.setResponse("GET", "/chat/threads/{chatThreadId}", ok(threadJson("t1", "Fetched")));
    f.holds.push_back(f.container.hold(chatThreadProvider(QStringLiteral("t1"))));
    auto *thread = f.container.read(chatThreadProvider(QStringLiteral("t1")));
    ASSERT_TRUE(ChatFixture::eventually([thread] { return thread->hasValue() && !thread->isLoading(); }));
    // The first dereference opens the state's value, the second the optional thread inside it.
    EXPECT_EQ((*thread->state().valueOrNull())->title(), "Fetched");
    EXPECT_TRUE(f.container.read(chatThreadMapProvider)->find(QStringLiteral("t1")));
}

TEST_F(ChatThreadsTest, AFailedLookupIsLoggedAndFails)
{
    LogCapture logs;
    // An empty list and an empty map leave the server as the last place to look, so its 404
    // decides the result.
    f.backend.setResponse("GET", "/chat/threads", ok(pageJson({}, false, std::nullopt)));
    f.backend.setResponse("GET", "/chat/threads/{chatThreadId}", apiError(404, "not_found"));
    f.holds.push_back(f.container.hold(chatThreadProvider(QStringLiteral("gone"))));
    auto *thread = f.container.read(chatThreadProvider(QStringLiteral("gone")));
    // A thread the server does not know becomes an error of the lookup, not a value without a
    // thread.
    ASSERT_TRUE(ChatFixture::eventually([thread] { return thread->hasError(); }));
    EXPECT_TRUE(logs.has(LogLevel::Error, QStringLiteral("API error while fetching single chat thread: gone")));
}

}  // namespace
}  // namespace dorvo::chat::testing
