/*
 * Checks how the chat view controller reacts to what happens around it: a new chat getting its
 * thread, a failed answer, a focus room that cannot be loaded, a history retry and a second tap on
 * the chat tab. Each test builds a PageFixture, mostly attaches a view with viewOf(), and then
 * drives streams and backend answers by hand. View and notifiers meet only through the fixture's
 * container. Expected effects are awaited with waitUntil(); effects that must not happen are
 * checked after a pause or settle(), since their absence cannot be awaited.
 */
#include "page_fixture.h"

#include <dorvo/chat/page/chat_view_controller.h>
#include <dorvo/chat/threads/recent_threads_controller.h>
#include <dorvo/focus_rooms/focus_rooms.h>
#include <dorvo/shell/navigation/navigation_shell.h>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace dorvo::chat::testing {
namespace {

// Compared word for word with the toast. The test that expects no toast would also pass with a
// wrong text here, so it relies on the test that counts one and two.
const QString kTransmission = QStringLiteral("An error occurred in the transmission of the chat.");

// Sets the properties first and completes the component last, as QML does. The view keeps a
// pointer to the fixture's container, so it has to be destroyed before the fixture; declaring it
// later in the test ensures that.
std::unique_ptr<ChatViewController> viewOf(PageFixture &f, const QString &threadId, const QString &focusRoomId = {})
{
    auto view = std::make_unique<ChatViewController>();
    view->setContainer(&f.container);
    view->setThreadId(threadId);
    view->setFocusRoomId(focusRoomId);
    view->componentComplete();
    return view;
}

int errorToasts(const ToastCapture &toasts, const QString &message)
{
    int count = 0;
    for (const auto &[kind, text] : toasts.shown)
        count += kind == QStringLiteral("error") && text == message ? 1 : 0;
    return count;
}

// One route of a new chat: where it starts, the room given to the view ("" for none) and the
// location expected once thread t-new exists.
struct MoveCase {
    const char *name;
    const char *start;
    const char *focusRoomId;
    const char *expected;
};

class MoveToCreatedThreadTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveToCreatedThreadTest, TheNewChatGoesToItsThread)
{
    const MoveCase &c = GetParam();
    PageFixture f;
    f.backend.setResponse("GET", "/focus-rooms/{focusRoomId}", ok(focusRoomJson("r1", "Room")));
    f.go(QString::fromLatin1(c.start));
    const auto view = viewOf(f, {}, QString::fromLatin1(c.focusRoomId));
    ChatNotifier *newChat = f.chat();
    ASSERT_TRUE(f.send(newChat, QStringLiteral("hello")));
    // The move hangs on this event, not on the send. The location keeps its path and gains the id:
    // /chat/fr/r1 becomes /chat/fr/r1?id=t-new.
    f.lastStream()->event(contentEvent("THREAD_CREATED", "t-new"));

    ASSERT_TRUE(test::waitUntil([&] { return f.location() == QLatin1String(c.expected); })) << f.location().toStdString();
}

// Test names may hold only letters, digits and underscores, which "plain chat" breaks, so the
// index names the case.
INSTANTIATE_TEST_SUITE_P(Routes, MoveToCreatedThreadTest,
                         ::testing::Values(MoveCase{"plain chat", "/chat", "", "/chat?id=t-new"},
                                           MoveCase{"focus room", "/chat/fr/r1", "r1", "/chat/fr/r1?id=t-new"}),
                         [](const auto &info) { return std::to_string(info.index); });

TEST(ChatViewControllerTest, AThreadViewDoesNotMoveOnAnotherThreadsCreation)
{
    PageFixture f;
    f.go(QStringLiteral("/chat?id=t1"));
    const auto view = viewOf(f, QStringLiteral("t1"));
    ChatNotifier *newChat = f.chat();
    ASSERT_TRUE(f.send(newChat, QStringLiteral("hello")));
    f.lastStream()->event(contentEvent("THREAD_CREATED", "t-new"));
    // Waits until the new chat knows its thread, so the pause that follows covers the time in
    // which a wrong move would happen.
    ASSERT_TRUE(test::waitUntil([&] { return newChat->newChatThreadId() == QStringLiteral("t-new"); }));
    ChatFixture::pause(100ms);
    EXPECT_EQ(f.location(), QStringLiteral("/chat?id=t1"));
}

// Makes any read of the router throw, so the move fails after the thread has been created.
std::shared_ptr<router::Router> brokenRouter(state::Ref) { throw std::runtime_error("no router here"); }

TEST(ChatViewControllerTest, AFailedMoveIsLoggedAndTheNewChatStays)
{
    LogCapture log;
    PageFixture f({}, &brokenRouter);
    const auto view = viewOf(f, {});
    ChatNotifier *newChat = f.chat();
    ASSERT_TRUE(f.send(newChat, QStringLiteral("hello")));
    f.lastStream()->event(contentEvent("THREAD_CREATED", "t-new"));
    ASSERT_TRUE(test::waitUntil(
        [&] { return log.has(shell::LogLevel::Error, QStringLiteral("ChatContent: Failed to preload new chat thread t-new")); }));
    EXPECT_EQ(newChat->newChatThreadId(), QStringLiteral("t-new"));
}

// Counts toasts across two failed answers of one thread. The total is cumulative: 1 after the
// first failure, still 1 after a further change to that answer, and 2 after the second send fails.
TEST(ChatViewControllerTest, TransmissionToastOncePerFailedAnswer)
{
    LogCapture log;
    ToastCapture toasts;
    PageFixture f;
    ChatNotifier *thread = f.chat(QStringLiteral("t1"));
    f.holds.push_back(f.container.hold(threadHistoryProvider(ThreadKey(QStringLiteral("t1")))));
    const auto view = viewOf(f, QStringLiteral("t1"));

    ASSERT_TRUE(f.send(thread, QStringLiteral("first")));
    f.lastStream()->fail();
    ASSERT_TRUE(test::waitUntil([&] { return thread->hasError() && !thread->isStreaming(); }));
    // Lets pending notifications run, so that a count of 1 also rules out a repeated toast.
    ChatFixture::settle();
    EXPECT_EQ(errorToasts(toasts, kTransmission), 1);
    EXPECT_TRUE(log.anyContains(QStringLiteral("Chat service error: ")));

    // Later changes of the same failed answer show nothing more.
    thread->cancelStreaming();
    ChatFixture::settle();
    EXPECT_EQ(errorToasts(toasts, kTransmission), 1);

    // A new send clears the error; its failure shows the toast again.
    ASSERT_TRUE(f.send(thread, QStringLiteral("second")));
    // The error has to be gone once the send returns; otherwise the next failure would not be a
    // change from no error to error.
    EXPECT_FALSE(thread->hasError());
    f.lastStream()->fail();
    ASSERT_TRUE(test::waitUntil([&] { return thread->hasError() && !thread->isStreaming(); }));
    ChatFixture::settle();
    EXPECT_EQ(errorToasts(toasts, kTransmission), 2);
}

TEST(ChatViewControllerTest, AnErrorThatWasThereBeforeTheViewShowsNoToast)
{
    ToastCapture toasts;
    PageFixture f;
    ChatNotifier *thread = f.chat(QStringLiteral("t1"));
    f.holds.push_back(f.container.hold(threadHistoryProvider(ThreadKey(QStringLiteral("t1")))));
    ASSERT_TRUE(f.send(thread, QStringLiteral("first")));
    f.lastStream()->fail();
    ASSERT_TRUE(test::waitUntil([&] { return thread->hasError() && !thread->isStreaming(); }));

    // The view is created only after the failure, so the error is part of what it first sees. The
    // cancel below then touches the notifier once more, which must not pass for a new failure.
    const auto view = viewOf(f, QStringLiteral("t1"));
    thread->cancelStreaming();
    ChatFixture::settle();
    EXPECT_EQ(errorToasts(toasts, kTransmission), 0);
}

// One refusal of the room request: its status, its message key and whether the view goes to a new
// chat.
struct RoomCase {
    const char *name;
    int status;
    const char *key;
    bool leaves;
};

class FocusRoomGoneTest : public ::testing::TestWithParam<RoomCase> {};

TEST_P(FocusRoomGoneTest, OnlyAGoneRoomLeadsToANewChat)
{
    const RoomCase &c = GetParam();
    PageFixture f;
    f.backend.setResponse("GET", "/focus-rooms/{focusRoomId}", apiError(c.status, c.key));
    f.go(QStringLiteral("/chat/fr/r1"));
    const auto view = viewOf(f, {}, QStringLiteral("r1"));
    auto *room = f.container.read(focus_rooms::focusRoomByIdProvider(QStringLiteral("r1")));
    // Waits for the failure to reach the room's provider first; a pause begun earlier could end
    // before the view had anything to react to.
    ASSERT_TRUE(test::waitUntil([&] { return room->hasError(); }));
    if (c.leaves) {
        ASSERT_TRUE(test::waitUntil([&] { return f.location() == QStringLiteral("/chat"); })) << c.name;
    } else {
        ChatFixture::pause(150ms);
        EXPECT_EQ(f.location(), QStringLiteral("/chat/fr/r1")) << c.name;
    }
}

// The two 403 rows show that the status alone does not decide: user_insufficient_permission leaves
// the room, forbidden stays. A 500 stays as well, as the room may still exist.
INSTANTIATE_TEST_SUITE_P(Errors, FocusRoomGoneTest,
                         ::testing::Values(RoomCase{"not found", 404, "not_found", true},
                                           RoomCase{"no permission", 403, "user_insufficient_permission", true},
                                           RoomCase{"server error", 500, "internal_error", false},
                                           RoomCase{"other refusal", 403, "forbidden", false}),
                         [](const auto &info) { return std::to_string(info.index); });

TEST(ChatViewControllerTest, RetryLoadsTheThreadsHistoryFromTheServerAgain)
{
    PageFixture f;
    f.backend.setResponse("GET", "/chat/threads/{chatThreadId}/history", apiError(500, "internal_error"));
    f.holds.push_back(f.container.hold(threadHistoryProvider(ThreadKey(QStringLiteral("t1")))));
    auto *history = f.container.read(threadHistoryProvider(ThreadKey(QStringLiteral("t1"))));
    ASSERT_TRUE(test::waitUntil([&] { return history->hasError(); }));

    // The answer is swapped before the view exists, while the provider still holds the earlier
    // error, so the retry meets a working server.
    f.backend.setResponse("GET", "/chat/threads/{chatThreadId}/history", ok(json::array()));
    const auto view = viewOf(f, QStringLiteral("t1"));
    view->retryHistory();
    // Both conditions are needed, so that a reload still carrying the old error does not count as
    // done.
    ASSERT_TRUE(test::waitUntil([&] { return history->hasValue() && !history->hasError(); }));
    EXPECT_TRUE(history->keys().isEmpty());
}

TEST(ChatViewControllerTest, SecondTapOnChatLoadsTheThreadListAgainOnce)
{
    PageFixture f;
    f.go(QStringLiteral("/chat"));
    // The side panel's list is shown: the tap reaches it through the shell alone.
    RecentThreadsController list;
    list.setContainer(&f.container);
    list.componentComplete();
    // Counts only GET requests on the list's own route, so other traffic of the fixture does not
    // disturb the numbers.
    auto requests = [&] {
        int count = 0;
        for (const auto &request : f.backend.requests())
            count += request.method == "GET" && request.route == "/chat/threads" ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(test::waitUntil([&] { return requests() == 1; }));

    shell::NavigationShellController shell;
    shell.setContainer(&f.container);
    shell.componentComplete();
    // The location is already /chat, so choosing tab 0 is the second tap and not a change of tab.
    shell.onShellTabSelected(0);
    ASSERT_TRUE(test::waitUntil([&] { return requests() == 2; }));
    ASSERT_TRUE(test::waitUntil([&] { return list.phase() != QStringLiteral("loading"); }));
    // Leaves time for a surplus request; the wait for 2 above would already have passed before a
    // third arrived.
    ChatFixture::pause(200ms);
    EXPECT_EQ(requests(), 2);
}

}  // namespace
}  // namespace dorvo::chat::testing
