// The thread list's own decisions (paging by itself, loading near its end, waiting after failed
// pages, reloads, its rows), the wait for a new thread's title and the form's one-submit-at-a-time
// rule, against a stand-in of the thread endpoints.
#include "thread_server.h"

#include <dorvo/chat/state/chat_notifier.h>
#include <dorvo/chat/state/thread_history.h>
#include <dorvo/chat/threads/recent_threads_controller.h>
#include <dorvo/chat/threads/thread_list_model.h>
#include <dorvo/chat/threads/thread_lookup.h>
#include <dorvo/chat/threads/title_placeholder.h>
#include <dorvo/api/serialization/registry.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>
#include <dorvo/ui_kit/form_submit_state.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace dorvo::chat::testing {
namespace {

using namespace std::chrono_literals;
using Page = ThreadServer::Page;

// Waits on a condition that never holds, so the full duration passes. The tests use it to give an
// unwanted request or timer the time to show itself.
void pause(std::chrono::milliseconds duration)
{
    test::waitUntil([] { return false; }, duration);
}

// Runs a real controller against the local thread server. The controller works with the container
// and the container's client with the server, so they are declared in the opposite order to the
// one in which they must go away.
class RecentThreadsTest : public ::testing::Test {
protected:
    ThreadServer server;
    state::Container container{{shell::apiClientProvider.overrideWith([this](state::Ref) { return server.client(); })}};
    std::unique_ptr<RecentThreadsController> controller;

    ~RecentThreadsTest() override
    {
        // The controller goes first, so it starts no more requests. The server and the container
        // are still alive during the pause that follows.
        controller.reset();
        // Requests still on their way end first.
        pause(50ms);
    }

    // Configures the controller fully before componentComplete(), as QML would set properties
    // before completion. With contentFits true the list loads further pages by itself, and with
    // false it waits for scrolledNearEnd().
    RecentThreadsController &start(bool contentFits)
    {
        controller = std::make_unique<RecentThreadsController>();
        // Short waits keep the tests quick. They double from the first value up to the second:
        // 100, 200, 400 and then no more.
        controller->setRetryDelays(100ms, 400ms);
        controller->setContentFits(contentFits);
        controller->setContainer(&container);
        controller->componentComplete();
        return *controller;
    }
    // Returns as soon as the phase matches, even if it is already the current one. After a reload,
    // a test therefore waits for "loading" first, or "loaded" could be met by the old list.
    bool settlesIn(const QString &phase) const
    {
        return test::waitUntil([&] { return controller->phase() == phase; });
    }
    int rows() const { return controller->model()->rowCount(); }
    // Reads the ids through the model's role, as a view does, so the order checked is the one on
    // display.
    QStringList rowIds() const
    {
        QStringList ids;
        for (int i = 0; i < rows(); ++i)
            ids.append(controller->model()->index(i, 0).data(ThreadListModel::IdRole).toString());
        return ids;
    }
};

// The pages hold 3, 3 and 2 threads, 8 in all, and the last has no next token. The order of
// requests shows that each token is taken from the page before it.
TEST_F(RecentThreadsTest, AListShorterThanItsViewLoadsPagesUntilTheServerHasNoMore)
{
    server.setPage("", {threadsNamed("a", 3), std::string("p2")});
    server.setPage("p2", {threadsNamed("b", 3, 40), std::string("p3")});
    server.setPage("p3", {threadsNamed("c", 2, 20), std::nullopt});
    auto &list = start(true);
    ASSERT_TRUE(test::waitUntil([&] { return rows() == 8 && list.list()->hasReachedMax(); }));
    // The rows are complete at this point, and the pause leaves time for a surplus request to
    // reach the server before the requests are compared.
    pause(300ms);
    EXPECT_EQ(server.pageRequests(), (std::vector<std::string>{"", "p2", "p3"}))
        << "no page twice, none after the last";
    EXPECT_EQ(list.animatedCount(), 8);
}

// The second page answers after 200 ms, which opens a window in which repeated scroll reports can
// arrive while it is loading. They must not lead to a second request for "p2".
TEST_F(RecentThreadsTest, AFullViewWaitsForTheScrollNearItsEnd)
{
    server.setPage("", {threadsNamed("a", 20), std::string("p2")});
    server.setPage("p2", {threadsNamed("b", 5, 30), std::nullopt, 200, 0, 200ms});
    auto &list = start(false);
    ASSERT_TRUE(settlesIn("loaded"));
    pause(200ms);
    EXPECT_EQ(server.pageRequests().size(), 1u) << "rows that fill the view ask for nothing";
    EXPECT_EQ(list.animatedCount(), 20);

    list.scrolledNearEnd();
    // Waits until the load is under way, so the next two reports meet a loading page.
    ASSERT_TRUE(test::waitUntil([&] { return list.list()->isLoadingMore(); }));
    list.scrolledNearEnd();  // still near the end while the page loads
    list.scrolledNearEnd();
    EXPECT_EQ(list.animatedCount(), 20) << "rows of a loading page do not count as shown";
    ASSERT_TRUE(test::waitUntil([&] { return rows() == 25; }));
    EXPECT_EQ(server.pageRequests(), (std::vector<std::string>{"", "p2"}));
    ASSERT_TRUE(test::waitUntil([&] { return list.animatedCount() == 25; }))
        << "the new page's rows animate from the first new one on";
}

TEST_F(RecentThreadsTest, AFailingFurtherPageIsAskedAgainAfterGrowingWaits)
{
    server.setPage("", {threadsNamed("a", 2), std::string("p2")});
    // The last number makes the first three tries of the page fail. The fourth succeeds, so "p2"
    // appears four times among the requests.
    server.setPage("p2", {threadsNamed("b", 2, 30), std::nullopt, 200, 3});
    auto &list = start(true);
    QElapsedTimer clock;
    clock.start();
    // The limit leaves ample room above the 700 ms that the waits alone take.
    ASSERT_TRUE(test::waitUntil([&] { return rows() == 4; }, 5s));
    const qint64 took = clock.elapsed();
    EXPECT_EQ(server.pageRequests(), (std::vector<std::string>{"", "p2", "p2", "p2", "p2"}));
    // Waits of 100, 200 and 400 ms lie between the four tries of the page.
    EXPECT_GE(took, 700);
    // The rows are counted as shown on the check that follows the page, not with the page itself.
    ASSERT_TRUE(test::waitUntil([&] { return list.animatedCount() == 4; }));
    EXPECT_EQ(list.retryDelay(), 0) << "a page that arrived ends the waiting";
}

// The second page names itself as the next one, which would have the list ask for it for ever if
// it were taken as progress.
TEST_F(RecentThreadsTest, APageThatRepeatsItsTokenCountsAsAFailure)
{
    server.setPage("", {threadsNamed("a", 2), std::string("p2")});
    server.setPage("p2", {threadsNamed("b", 1, 30), std::string("p2")});
    auto &list = start(true);
    ASSERT_TRUE(test::waitUntil([&] { return list.retryDelay() == 100; }));
    // The second wait is longer than the first, so the repeats are counted as failures in a row
    // and do not start again at 100.
    ASSERT_TRUE(test::waitUntil([&] { return list.retryDelay() == 200; }));
    const auto asked = server.pageRequests().size();
    // At least the first page and two tries of "p2" have been asked for by now. A fourth request
    // is allowed in case the 200 ms wait has already run out when the count is taken.
    EXPECT_GE(asked, 3u);
    EXPECT_LE(asked, 4u) << "the list must not ask without pause";
    EXPECT_EQ(rows(), 3) << "the repeated page's thread is listed once";
}

// Checks that a scroll overrides the wait after a failed page, and that the success resets the
// delay.
TEST_F(RecentThreadsTest, AScrollNearTheEndAsksAtOnceDuringAWait)
{
    server.setPage("", {threadsNamed("a", 2), std::string("p2")});
    server.setPage("p2", {threadsNamed("b", 2, 30), std::nullopt, 200, 1});
    auto &list = start(true);
    // Replaces the short waits from start(). Five seconds is longer than the 2 s limit below, so
    // the rows can only arrive in time through the scroll and not through the retry timer.
    list.setRetryDelays(5s, 30s);
    ASSERT_TRUE(test::waitUntil([&] { return list.retryDelay() == 5000; }));
    ASSERT_EQ(server.pageRequests().size(), 2u);
    list.scrolledNearEnd();
    ASSERT_TRUE(test::waitUntil([&] { return rows() == 4; }, 2s));
    EXPECT_EQ(list.retryDelay(), 0);
}

// Checks the default waits, not the short ones set by the other tests. Each failure doubles the
// wait from 1000 ms: the fifth gives 16000, and the sixth would give 32000 but is held at 30000.
// No failure means no wait, and 50 failures must still give the limit and not overflow.
TEST(RetryDelays, DoubleFromOneSecondUpToThirty)
{
    const std::vector<std::pair<int, int>> table = {{0, 0},      {1, 1000},  {2, 2000},  {3, 4000},  {4, 8000},
                                                    {5, 16000}, {6, 30000}, {7, 30000}, {50, 30000}};
    for (const auto &[failures, ms] : table)
        EXPECT_EQ(RecentThreadsController::retryDelayAfter(failures).count(), ms) << failures << " failures";
}

// Takes one controller through error, empty, loading and loaded by changing the server's answer
// before each refresh, so leftovers of one state would show in the next.
TEST_F(RecentThreadsTest, StatesOfTheListAndItsReloads)
{
    server.setPage("", {{}, std::nullopt, 500});
    auto &list = start(false);
    ASSERT_TRUE(settlesIn("error"));
    EXPECT_EQ(list.loadError().toMap().value(QStringLiteral("family")).toString(), QStringLiteral("network"));
    EXPECT_EQ(rows(), 0);

    server.setPage("", {{}, std::nullopt});
    // The returned task is not awaited. The test follows the reload through the phase instead,
    // since the phases in between are what it checks.
    auto retried = list.refresh();
    Q_UNUSED(retried);
    ASSERT_TRUE(settlesIn("empty"));
    EXPECT_TRUE(list.loadError().isNull());

    // The answer is held back for 150 ms so that the "loading" phase lasts long enough to be seen.
    server.setPage("", {threadsNamed("a", 3), std::nullopt, 200, 0, 150ms});
    QSignalSpy phases(&list, &RecentThreadsController::phaseChanged);
    auto pulled = list.refresh();
    Q_UNUSED(pulled);
    ASSERT_TRUE(settlesIn("loading"));
    ASSERT_TRUE(settlesIn("loaded"));
    EXPECT_EQ(rowIds(), (QStringList{"a0", "a1", "a2"}));

    // A pull empties the list until its first page is back; its rows then animate in again.
    server.setPage("", {threadsNamed("n", 2), std::nullopt, 200, 0, 150ms});
    auto again = list.refresh();
    Q_UNUSED(again);
    // The phase was "loaded" before this refresh, so the change to "loading" must be seen before
    // waiting for "loaded" again.
    ASSERT_TRUE(settlesIn("loading"));
    EXPECT_EQ(rows(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return list.animatedCount() == 0; }));
    ASSERT_TRUE(settlesIn("loaded"));
    EXPECT_EQ(rowIds(), (QStringList{"n0", "n1"}));
}

// Counts the model's signals to see that changes arrive as single moves, edits and removals. A
// reset would make a view rebuild its rows.
TEST_F(RecentThreadsTest, RowsFollowTheListWithoutBeingRebuilt)
{
    server.setPage("", {{listedThreadJson("a", "A", 3), listedThreadJson("b", "B", 2), listedThreadJson("c", "C", 1)}, std::nullopt});
    start(false);
    ASSERT_TRUE(settlesIn("loaded"));
    QSignalSpy resets(controller->model(), &QAbstractItemModel::modelReset);
    QSignalSpy moves(controller->model(), &QAbstractItemModel::rowsMoved);
    QSignalSpy changes(controller->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy removals(controller->model(), &QAbstractItemModel::rowsRemoved);

    auto *list = controller->list();
    // A new title brings "c" from the last place to the first, so one rename must give one move
    // and one data change.
    auto renamed = test::runTask(list->updateTitle(QStringLiteral("c"), QStringLiteral("Newest"), false));
    Q_UNUSED(renamed);
    ASSERT_TRUE(test::waitUntil([&] { return rowIds() == QStringList{"c", "a", "b"}; }));
    EXPECT_EQ(moves.count(), 1);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(controller->model()->index(0, 0).data(ThreadListModel::TitleRole).toString(), QStringLiteral("Newest"));

    // The server refuses the deletion, so the row is removed ahead of the answer and has to be put
    // back.
    server.setDeleteStatus(403);
    const auto refused = test::runTask(list->deleteThread(QStringLiteral("a")));
    EXPECT_EQ(refused.type(), api::UiResponseType::error);
    EXPECT_EQ(removals.count(), 1) << "the thread left at once";
    EXPECT_EQ(rowIds(), (QStringList{"c", "a", "b"})) << "and came back where it was";
    // Covers the whole test: neither the rename nor the restored row may fall back on a reset.
    EXPECT_EQ(resets.count(), 0);
}

// The thread "far" lies on a page whose token no other page names, so paging through the list
// would not reach it and the lookup has to ask for it by itself.
TEST_F(RecentThreadsTest, TheLookupFindsAThreadOutsideTheListAndReportsAnUnknownOne)
{
    server.setPage("", {{listedThreadJson("a", "A")}, std::nullopt});
    server.setPage("elsewhere", {{listedThreadJson("far", "Far away", 1, "room-1")}, std::nullopt});
    ThreadLookup lookup;
    lookup.setContainer(&container);
    lookup.setThreadId(QStringLiteral("far"));
    lookup.componentComplete();
    ASSERT_TRUE(test::waitUntil([&] { return lookup.found(); }));
    EXPECT_EQ(lookup.title(), QStringLiteral("Far away"));
    EXPECT_EQ(lookup.thread().value(QStringLiteral("focusRoomId")).toString(), QStringLiteral("room-1"));

    // The same lookup is used again, so the title and the found state of the earlier thread must
    // be cleared.
    lookup.setThreadId(QStringLiteral("nobody"));
    ASSERT_TRUE(test::waitUntil([&] { return lookup.failed(); }));
    EXPECT_FALSE(lookup.found());
    EXPECT_TRUE(lookup.title().isEmpty());
}

class TitlePlaceholderTest : public ::testing::Test {
protected:
    TitlePlaceholder placeholder;
    // Started before the short delay's timer, so a busy machine cannot make the wait look short.
    QElapsedTimer clock;
    void SetUp() override
    {
        clock.start();
        placeholder.setDelay(120);
    }
};

// Uses a fresh object because the fixture's delay is shortened. The wait begins on construction,
// without a title, an id or any other call.
TEST_F(TitlePlaceholderTest, WaitsTenSecondsForATitleByDefault)
{
    TitlePlaceholder fresh;
    EXPECT_EQ(fresh.delay(), 10000);
    EXPECT_TRUE(fresh.waiting());
    EXPECT_TRUE(fresh.timerRunning());
}

// After the timeout the late title must still win, clearing the timed-out state and leaving no
// timer running.
TEST_F(TitlePlaceholderTest, GivesUpWithoutATitleAndStopsWaitingWhenOneArrives)
{
    ASSERT_TRUE(test::waitUntil([&] { return placeholder.timedOut(); }));
    EXPECT_GE(clock.elapsed(), 120);
    EXPECT_FALSE(placeholder.waiting());

    placeholder.setTitle(QStringLiteral("Generated"));
    EXPECT_FALSE(placeholder.timedOut());
    EXPECT_FALSE(placeholder.timerRunning());
}

// The title comes after 60 ms, before the delay of 120. The pauses add up to 210 ms, so a timer
// that was still running would have fired by the time of the checks.
TEST_F(TitlePlaceholderTest, ATitleInTimeEndsTheWait)
{
    pause(60ms);
    placeholder.setTitle(QStringLiteral("Generated"));
    pause(150ms);
    EXPECT_FALSE(placeholder.timedOut());
    EXPECT_FALSE(placeholder.waiting());
}

// The failure is checked straight after setFailed(), with no waiting in between, so it cannot come
// from the timer. For the second thread the timer must run again, which the last wait proves by
// letting it expire.
TEST_F(TitlePlaceholderTest, AFailedLookupGivesUpAtOnceAndAnotherThreadWaitsAfresh)
{
    placeholder.setThreadId(QStringLiteral("t1"));
    placeholder.setFailed(true);
    EXPECT_TRUE(placeholder.timedOut());
    EXPECT_FALSE(placeholder.waiting());
    placeholder.setFailed(false);
    placeholder.setThreadId(QStringLiteral("t2"));
    EXPECT_FALSE(placeholder.timedOut());
    EXPECT_TRUE(placeholder.waiting());
    ASSERT_TRUE(test::waitUntil([&] { return placeholder.timedOut(); }));
}

// The form sheets' one-submission-at-a-time guard: the flag clears on a later turn than the one
// the action ended in, so an Enter handled in that turn is still refused; a throwing action
// clears it as well.
TEST(SubmitGuard, ClearsItsFlagOnlyAfterTheActionsTurn)
{
    // Both functions count the call before they return or throw, so an action that ends in an
    // error is still seen as having run.
    QJSEngine engine;
    engine.evaluate(QStringLiteral("var calls = 0; function act() { calls++; return 1 }"
                                   "function boom() { calls++; throw new Error('boom') }"));
    ui_kit::FormSubmitState guard;
    engine.newQObject(&guard);
    // The guard lives on the stack, but newQObject() would otherwise leave a parentless object to
    // the engine's garbage collector, which must not delete it.
    QQmlEngine::setObjectOwnership(&guard, QQmlEngine::CppOwnership);
    for (const char *action : {"act", "boom"}) {
        SCOPED_TRACE(action);
        // The counter carries over from one action to the next, so the expectations are relative
        // to its value at the start of the round.
        const int before = engine.globalObject().property(QStringLiteral("calls")).toInt();
        guard.setHandler(engine.globalObject().property(QString::fromLatin1(action)));
        guard.submit();
        guard.submit();  // the same turn: refused
        EXPECT_TRUE(guard.submitting());
        EXPECT_EQ(engine.globalObject().property(QStringLiteral("calls")).toInt(), before + 1);
        // The flag clears once the event loop gets a turn, and this wait provides it. The submit
        // after it is therefore accepted and brings the count to two more than before.
        ASSERT_TRUE(test::waitUntil([&] { return !guard.submitting(); }));
        guard.submit();
        EXPECT_EQ(engine.globalObject().property(QStringLiteral("calls")).toInt(), before + 2);
        // Lets the flag clear before the next round, whose first submit would otherwise be
        // refused.
        ASSERT_TRUE(test::waitUntil([&] { return !guard.submitting(); }));
    }
}

}  // namespace
}  // namespace dorvo::chat::testing
