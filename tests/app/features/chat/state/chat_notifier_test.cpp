// The conversation against a fake answer stream: sending, the stream's events, the hand-over of a
// new chat to its thread, finishing, stopping and disposal.
#include "chat_fixture.h"

#include <dorvo/chat/state/chat_settings.h>
#include <dorvo/chat/state/chat_threads.h>
#include <dorvo/chat/state/message_state.h>
#include <dorvo/chat/state/thread_history.h>
#include <dorvo/focus_rooms/focus_rooms.h>

#include <gtest/gtest.h>

namespace dorvo::chat::testing {
namespace {

using shell::LogLevel;

// Drives a conversation notifier by hand: a test sends a question, pushes events into the fake
// stream that the send opened, and then checks what the notifier, the histories, the thread list
// and the per-message state show. The notifier reacts over turns of the event loop, so a test
// waits with eventually for a change it expects and with settle or pause for one that must not
// come. A send has to come before lastStream(), and a provider that is read later is held first,
// because an idle one that nothing holds can be disposed. The last test but one checks the frame
// clock alone.
class ChatNotifierTest : public ::testing::Test {
protected:
    ChatFixture f;

    // Must run before messagesOf() looks at a thread whose messages matter. The hold goes into the
    // fixture's list and lasts for the rest of the test, unlike the local holds of the disposal
    // tests, which are given up on purpose.
    ThreadHistoryNotifier *history(const ThreadKey &threadId)
    {
        f.holds.push_back(f.container.hold(threadHistoryProvider(threadId)));
        return f.container.read(threadHistoryProvider(threadId));
    }
    ChatThreadPaginationNotifier *threadList()
    {
        f.holds.push_back(f.container.hold(chatThreadPaginationProvider));
        auto *list = f.container.read(chatThreadPaginationProvider);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so only
        // compiles in functions that return void. If the list does not finish loading, the test is
        // marked as failed but still gets the pointer.
        EXPECT_TRUE(ChatFixture::eventually([list] { return !list->isLoading(); }));
        return list;
    }
    // Takes no hold of its own and copies the messages in the order of the history's entries. A
    // history without a value also gives an empty vector, so an empty result alone does not tell
    // "still loading" from "no messages".
    std::vector<api::ChatMessageDto> messagesOf(const ThreadKey &threadId)
    {
        std::vector<api::ChatMessageDto> messages;
        const auto &value = f.container.read(threadHistoryProvider(threadId))->state().valueOrNull();
        if (value)
            for (const auto &entry : value->entries())
                messages.push_back(entry.second);
        return messages;
    }
};

TEST_F(ChatNotifierTest, StateComparesHashesAndPrintsAllSixFields)
{
    ChatState a;
    a.chatThreadId = QStringLiteral("t1");
    ChatState b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // This sets the field to a null string, where before it was not set at all. Equality and hash
    // have to see that difference, since a failure can come without a text to show.
    b.errorMessage = QString();
    EXPECT_NE(a, b);  // an empty message is not no message
    EXPECT_NE(qHash(a), qHash(b));
    b = a;
    b.isStreaming = true;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.toString(), QStringLiteral("ChatState(chatThreadId: t1, newChatThreadId: null, currentMessageId: null, "
                                           "isStreaming: false, hasError: false, errorMessage: null)"));
}

TEST_F(ChatNotifierTest, NewChatMovesToTheCreatedThreadWithTheTitleThatCameFirst)
{
    ChatThreadPaginationNotifier *list = threadList();
    ChatNotifier *newChat = f.chat();
    history(std::nullopt);
    ASSERT_TRUE(f.send(newChat, QStringLiteral("What is dorvo?")));
    auto stream = f.lastStream();
    ASSERT_TRUE(stream);
    EXPECT_FALSE(stream->request->chatThreadId().has_value());
    EXPECT_EQ(stream->request->userMessage(), "What is dorvo?");
    EXPECT_TRUE(newChat->isStreaming());
    // Taken before the hand-over on purpose: the thread must continue under the same key, and at
    // the end the same key shows that the streamed message was let go.
    const QString key = newChat->currentMessageId();
    // The question and the still empty answer are both in the history as soon as the send returns,
    // before any event has arrived.
    ASSERT_EQ(messagesOf(std::nullopt).size(), 2u);

    // No thread exists yet when this title comes, so it has to be remembered until THREAD_CREATED
    // names the thread. Swapping the two events would test the easier order, which the next test
    // covers.
    stream->event(contentEvent("THREAD_TITLE", "About dorvo"));
    stream->event(contentEvent("THREAD_CREATED", "th-new"));
    ASSERT_TRUE(ChatFixture::eventually([&] { return newChat->newChatThreadId() == QStringLiteral("th-new"); }));
    EXPECT_TRUE(newChat->isStreaming());  // handed over: the new chat still shows the answer running
    // The thread's notifier is first asked for after the id is known. It has to come up already
    // streaming and take over the running answer, as no second send happens.
    ChatNotifier *thread = f.chat(QStringLiteral("th-new"));
    EXPECT_TRUE(thread->isStreaming());
    EXPECT_EQ(thread->currentMessageId(), key);
    ASSERT_FALSE(list->state().valueOrNull()->items.empty());
    EXPECT_EQ(list->state().valueOrNull()->items.front().id(), "th-new");
    EXPECT_EQ(list->state().valueOrNull()->items.front().title(), "About dorvo");
    EXPECT_TRUE(f.container.read(streamingThreadIdsProvider)->contains(QStringLiteral("th-new")));
    // The messages move, they are not copied: the new chat's history goes from two entries to none
    // while the thread's has the two. Otherwise the next new chat would open with this question.
    EXPECT_TRUE(messagesOf(std::nullopt).empty());
    EXPECT_EQ(messagesOf(QStringLiteral("th-new")).size(), 2u);

    stream->event(contentEvent("TEXT_CHUNK", "A knowledge "));
    stream->event(contentEvent("TEXT_CHUNK", "assistant."));
    // After the creation a title goes to the thread that is already listed, replacing "About
    // dorvo".
    stream->event(contentEvent("THREAD_TITLE", "Renamed by the stream"));
    stream->event(contentEvent("END", ""));
    ASSERT_TRUE(ChatFixture::eventually([&] { return !thread->isStreaming(); }));
    EXPECT_FALSE(thread->hasError());
    const auto messages = messagesOf(QStringLiteral("th-new"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].role(), api::ChatMessageRole::USER);
    // The chunks are joined as they come, with nothing put between them: "A knowledge " and
    // "assistant." give "A knowledge assistant.", the blank coming from the first chunk.
    EXPECT_EQ(messages[1].content(), "A knowledge assistant.");
    EXPECT_EQ(list->state().valueOrNull()->items.front().title(), "Renamed by the stream");
    EXPECT_FALSE(f.container.read(streamingThreadIdsProvider)->contains(QStringLiteral("th-new")));
    // The finished text now lives in the thread's history, so the streamed message under this key
    // has been cleared.
    EXPECT_FALSE(f.container.read(chatMessageProvider(key))->hasMessage());
    EXPECT_EQ(f.requestsTo("PUT", "/chat/threads/{chatThreadId}/title"), 0);  // titles from the stream stay local
    // The reason tells the ways a stream is given up apart: a normal finish gives this text, a
    // stop by the user "user_cancelled", and a disposal or a new client "disposed".
    EXPECT_EQ(stream->cancelReason, std::optional<QString>(QStringLiteral("listener cancelled stream")));
}

TEST_F(ChatNotifierTest, WithoutAThreadListTheCreatedThreadIsKeptInTheThreadMap)
{
    ChatNotifier *newChat = f.chat();
    ASSERT_TRUE(f.send(newChat, QStringLiteral("q")));
    f.lastStream()->event(contentEvent("THREAD_CREATED", "th-9"));
    ASSERT_TRUE(ChatFixture::eventually([&] { return !newChat->newChatThreadId().isEmpty(); }));
    f.lastStream()->event(contentEvent("THREAD_TITLE", "Late title"));
    // Checks that neither event created the list as a side effect. The thread map is then the
    // place where the thread and its late title must be found.
    EXPECT_FALSE(f.container.exists(chatThreadPaginationProvider));
    const auto kept = f.container.read(chatThreadMapProvider)->find(QStringLiteral("th-9"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->title(), "Late title");
    f.lastStream()->event(contentEvent("END", ""));
    ChatFixture::settle();
    // The lookup starts only after the stream has ended, so the thread can no longer be found
    // through a running answer. With no list loaded, the map has to supply it.
    f.holds.push_back(f.container.hold(chatThreadProvider(QStringLiteral("th-9"))));
    auto *lookup = f.container.read(chatThreadProvider(QStringLiteral("th-9")));
    ASSERT_TRUE(ChatFixture::eventually([lookup] { return lookup->hasValue() && !lookup->isLoading(); }));
    // Two levels are unwrapped here: the loaded value of the lookup, and inside it the thread,
    // which a lookup can also report as not found.
    EXPECT_EQ((*lookup->state().valueOrNull())->title(), "Late title");
    // Zero requests prove that the title came from the map and not from the server.
    EXPECT_EQ(f.requestsTo("GET", "/chat/threads/{chatThreadId}"), 0);
}

TEST_F(ChatNotifierTest, ThreadCreatedWithoutIdOrOnAThreadChangesNothing)
{
    ChatNotifier *newChat = f.chat();
    ASSERT_TRUE(f.send(newChat, QStringLiteral("hi")));
    // Empty content means the event carries no id. Nothing will change that one could wait for, so
    // the test lets the event loop settle and then looks.
    f.lastStream()->event(contentEvent("THREAD_CREATED", ""));
    ChatFixture::settle();
    EXPECT_TRUE(newChat->newChatThreadId().isEmpty());

    ChatNotifier *thread = f.chat(QStringLiteral("t1"));
    history(QStringLiteral("t1"));
    // The new chat's answer is still running, yet this send is accepted: the refusal of a second
    // send counts per conversation. From here on lastStream() is the stream of t1.
    ASSERT_TRUE(f.send(thread, QStringLiteral("again")));
    // A conversation that already has a thread does not move to another one. Its own answer goes
    // on, and "other" is not marked as streaming.
    f.lastStream()->event(contentEvent("THREAD_CREATED", "other"));
    ChatFixture::settle();
    EXPECT_TRUE(thread->newChatThreadId().isEmpty());
    EXPECT_FALSE(f.container.read(streamingThreadIdsProvider)->contains(QStringLiteral("other")));
    EXPECT_TRUE(thread->isStreaming());
}

TEST_F(ChatNotifierTest, ASecondSendIsRefusedWhileTheFirstStreams)
{
    LogCapture logs;
    ChatNotifier *chat = f.chat();
    ASSERT_TRUE(f.send(chat, QStringLiteral("one")));
    // The refusal is visible in the return value and in the log only; the number of streams stays
    // at one, so the first answer is not disturbed.
    EXPECT_FALSE(f.send(chat, QStringLiteral("two")));
    EXPECT_EQ(f.streams.size(), 1u);
    EXPECT_TRUE(logs.has(LogLevel::Warning, QStringLiteral("Attempted to send message while already streaming")));
}

TEST_F(ChatNotifierTest, TheLogNamesTheQuestionsLengthNeverItsText)
{
    LogCapture logs;
    ChatNotifier *chat = f.chat();
    ASSERT_TRUE(f.send(chat, QStringLiteral("my secret salary question")));
    f.lastStream()->event(contentEvent("TEXT_CHUNK", "the confidential answer"));
    f.lastStream()->event(contentEvent("END", ""));
    ASSERT_TRUE(ChatFixture::eventually([&] { return !chat->isStreaming(); }));
    // The length counts the blanks too: 2 + 1 + 6 + 1 + 6 + 1 + 8 = 25. The two checks below use
    // one word from the question and one from the answer, so a leak of either text is noticed.
    EXPECT_TRUE(logs.anyContains(QStringLiteral("Sending message: 25 characters with settings ")));
    EXPECT_FALSE(logs.anyContains(QStringLiteral("salary")));
    EXPECT_FALSE(logs.anyContains(QStringLiteral("confidential")));
}

TEST_F(ChatNotifierTest, AFailedTokenCheckKeepsTheQuestionAndAnEmptyAnswer)
{
    LogCapture logs;
    // Set before the send, because the token is checked before a stream is opened. That is why no
    // stream exists afterwards.
    f.tokenValid = false;
    ChatNotifier *chat = f.chat();
    history(std::nullopt);
    EXPECT_FALSE(f.send(chat, QStringLiteral("hello")));
    EXPECT_TRUE(f.streams.empty());
    EXPECT_FALSE(chat->isStreaming());
    EXPECT_TRUE(chat->hasError());
    EXPECT_EQ(chat->errorMessage(), QStringLiteral("Session expired. Please log in again."));
    const auto messages = messagesOf(std::nullopt);
    // The pair of messages was added before the token check failed and stays, so the user still
    // sees the question that got no answer.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].content(), "hello");
    EXPECT_EQ(messages[1].role(), api::ChatMessageRole::ASSISTANT);
    EXPECT_EQ(messages[1].content(), "");
    EXPECT_TRUE(logs.has(LogLevel::Warning, QStringLiteral("Failed to acquire valid access token for chat stream request.")));
}

TEST_F(ChatNotifierTest, AStreamThatCannotOpenEndsWithAnError)
{
    LogCapture logs;
    f.openFails = true;
    ChatNotifier *chat = f.chat();
    EXPECT_FALSE(f.send(chat, QStringLiteral("hello")));
    EXPECT_TRUE(chat->hasError());
    // The error flag and the text are separate: a stream that cannot open sets the flag and leaves
    // the text empty, while the failed token check also brings a sentence to show.
    EXPECT_TRUE(chat->errorMessage().isEmpty());
    EXPECT_FALSE(chat->isStreaming());
    EXPECT_TRUE(logs.has(LogLevel::Error, QStringLiteral("Failed to send message")));
}

TEST_F(ChatNotifierTest, ErrorEventsAndStreamFailuresEndWithAnErrorAndNoBump)
{
    ChatThreadPaginationNotifier *list = threadList();
    list->addThread(fromJson<api::ChatThreadDto>(threadJson("t1", "Old", 1)));
    // The thread added last stands in front. t2 therefore leads the list before the send, and a
    // move of t1 to the top would show.
    list->addThread(fromJson<api::ChatThreadDto>(threadJson("t2", "Newer", 2)));
    ChatNotifier *chat = f.chat(QStringLiteral("t1"));
    history(QStringLiteral("t1"));
    ASSERT_TRUE(f.send(chat, QStringLiteral("q")));
    f.lastStream()->event(contentEvent("ERROR", "model overloaded"));
    ASSERT_TRUE(ChatFixture::eventually([&] { return !chat->isStreaming(); }));
    EXPECT_TRUE(chat->hasError());
    EXPECT_EQ(chat->errorMessage(), QStringLiteral("model overloaded"));
    EXPECT_EQ(list->state().valueOrNull()->items.front().id(), "t2");

    ASSERT_TRUE(f.send(chat, QStringLiteral("again")));
    // An accepted send clears the error of the one before. Without that the second failure below
    // could not be told from the first.
    EXPECT_FALSE(chat->hasError());
    f.lastStream()->fail();
    ASSERT_TRUE(ChatFixture::eventually([&] { return !chat->isStreaming(); }));
    EXPECT_TRUE(chat->hasError());
    EXPECT_TRUE(chat->errorMessage().isEmpty());
    EXPECT_EQ(list->state().valueOrNull()->items.front().id(), "t2");
}

TEST_F(ChatNotifierTest, EndFollowedByTheEndOfTheBodyFinishesOnce)
{
    ChatThreadPaginationNotifier *list = threadList();
    list->addThread(fromJson<api::ChatThreadDto>(threadJson("t1", "One", 1)));
    list->addThread(fromJson<api::ChatThreadDto>(threadJson("t2", "Two", 2)));
    ChatNotifier *chat = f.chat(QStringLiteral("t1"));
    history(QStringLiteral("t1"));
    ASSERT_TRUE(f.send(chat, QStringLiteral("q")));
    auto stream = f.lastStream();
    stream->event(contentEvent("TEXT_CHUNK", "answer"));
    stream->event(contentEvent("END", ""));
    // Both signals mean "finished" and arrive back to back. The second must find nothing left to
    // do: no error, no further message and no other change.
    stream->end();
    ASSERT_TRUE(ChatFixture::eventually([&] { return !chat->isStreaming(); }));
    ChatFixture::settle();
    const ChatState after = chat->state();
    EXPECT_FALSE(after.hasError);
    EXPECT_FALSE(after.currentMessageId.has_value());
    EXPECT_EQ(messagesOf(QStringLiteral("t1")).size(), 2u);
    EXPECT_EQ(messagesOf(QStringLiteral("t1"))[1].content(), "answer");
    // t2 was in front before, so this shows the move to the top that a completed answer brings and
    // that the failures of the previous test must not.
    EXPECT_EQ(list->state().valueOrNull()->items.front().id(), "t1");
}

TEST_F(ChatNotifierTest, StopDuringAToolCallKeepsTheRunningCardAndThePartialText)
{
    ChatNotifier *chat = f.chat(QStringLiteral("t1"));
    history(QStringLiteral("t1"));
    ASSERT_TRUE(f.send(chat, QStringLiteral("q")));
    const QString key = chat->currentMessageId();
    // The hold plays the part of the view that shows the tool cards, so their state can still be
    // read after the stream has ended.
    f.holds.push_back(f.container.hold(toolCallsProvider(key)));
    auto stream = f.lastStream();
    stream->event(contentEvent("TEXT_CHUNK", "Looking it up"));
    stream->event(fromJson<api::ChatStreamEventToolCallStartedDto>(
        json{{"type", "TOOL_CALL_STARTED"}, {"toolId", "tool-1"}, {"toolCallName", "lookup"}, {"toolName", "Lookup"}}));
    // The stop comes while the tool has started but not finished. The call is left as it is, and
    // the text so far goes into the history although no END came.
    chat->cancelStreaming();
    ASSERT_TRUE(ChatFixture::eventually([&] { return !chat->isStreaming(); }));
    EXPECT_FALSE(chat->hasError());
    EXPECT_EQ(stream->cancelReason, std::optional<QString>(QStringLiteral("user_cancelled")));
    const auto calls = f.container.read(toolCallsProvider(key))->state();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].isFinished);
    EXPECT_EQ(messagesOf(QStringLiteral("t1"))[1].content(), "Looking it up");
}

TEST_F(ChatNotifierTest, DisposalAndANewApiClientCancelTheStreamAsDisposed)
{
    {
        // Held by a local and not by the fixture's list, so the notifier loses its only holder at
        // the end of this block.
        auto hold = f.container.hold(chatNotifierProvider(QStringLiteral("t1")));
        ChatNotifier *chat = f.container.read(chatNotifierProvider(QStringLiteral("t1")));
        ASSERT_TRUE(f.send(chat, QStringLiteral("q")));
        chat->invalidate();  // a rebuild without a new client keeps nothing of the stream either
        ChatFixture::settle();
    }
    EXPECT_EQ(f.streams[0]->cancelReason, std::optional<QString>(QStringLiteral("disposed")));

    ChatNotifier *chat = f.chat(QStringLiteral("t2"));
    ASSERT_TRUE(f.send(chat, QStringLiteral("q")));
    // The notifier is held this time, so it is rebuilt in place: the same pointer stays usable,
    // with its stream cancelled and its state back at the start but with its thread id.
    f.container.read(clientGenerationProvider)->bump();
    ChatFixture::settle();
    EXPECT_EQ(f.streams[1]->cancelReason, std::optional<QString>(QStringLiteral("disposed")));
    EXPECT_FALSE(chat->isStreaming());  // rebuilt from the created state
    EXPECT_EQ(chat->chatThreadId(), QStringLiteral("t2"));

    // A notifier that nothing holds any more, once its stream is gone.
    auto hold = f.container.hold(chatNotifierProvider(QStringLiteral("t3")));
    ChatNotifier *third = f.container.read(chatNotifierProvider(QStringLiteral("t3")));
    ASSERT_TRUE(f.send(third, QStringLiteral("q")));
    f.lastStream()->event(contentEvent("END", ""));
    // The wait matters: a running stream keeps its notifier alive, so giving up the hold any
    // earlier would not remove it.
    ASSERT_TRUE(ChatFixture::eventually([&] { return !third->isStreaming(); }));
    hold.cancel();
    ChatFixture::settle();
    EXPECT_FALSE(f.container.exists(chatNotifierProvider(QStringLiteral("t3"))));
}

TEST_F(ChatNotifierTest, AStreamKeepsItsConversationAliveWithoutAView)
{
    auto hold = f.container.hold(chatNotifierProvider(QStringLiteral("t1")));
    ChatNotifier *chat = f.container.read(chatNotifierProvider(QStringLiteral("t1")));
    ASSERT_TRUE(f.send(chat, QStringLiteral("q")));
    hold.cancel();
    ChatFixture::settle();
    ASSERT_TRUE(f.container.exists(chatNotifierProvider(QStringLiteral("t1"))));
    EXPECT_FALSE(f.lastStream()->cancelReason.has_value());
    // The running stream was the last thing that kept the conversation. After END it is disposed,
    // so the chat pointer must not be used below this line.
    f.lastStream()->event(contentEvent("END", ""));
    ChatFixture::settle(10);
    EXPECT_FALSE(f.container.exists(chatNotifierProvider(QStringLiteral("t1"))));
}

// How a stream of a chat in a focus room ends decides whether the rooms' list is loaded again
// (their order by last use changed only when an answer went through).
TEST_F(ChatNotifierTest, TheFocusRoomListReloadsOnlyWhenAnAnswerEnded)
{
    f.backend.setResponse("GET", "/focus-rooms/{focusRoomId}", ok(focusRoomJson("fr1", "Legal")));
    struct Case {
        const char *name;
        std::function<void(ChatFixture &, ChatNotifier *)> end;
        bool reloads;
    };
    // The last field is the expected reload. Both kinds of failure count as an ended answer like
    // END and the end of the body do; only the stop by the user expects none.
    const std::vector<Case> cases = {
        {"END", [](ChatFixture &f, ChatNotifier *) { f.lastStream()->event(contentEvent("END", "")); }, true},
        {"ERROR", [](ChatFixture &f, ChatNotifier *) { f.lastStream()->event(contentEvent("ERROR", "x")); }, true},
        {"end of body", [](ChatFixture &f, ChatNotifier *) { f.lastStream()->end(); }, true},
        {"stream error", [](ChatFixture &f, ChatNotifier *) { f.lastStream()->fail(); }, true},
        {"stop", [](ChatFixture &, ChatNotifier *chat) { chat->cancelStreaming(); }, false},
    };
    f.holds.push_back(f.container.hold(focus_rooms::focusRoomsProvider));
    f.holds.push_back(f.container.hold(chatSettingsProvider(ChatKey{QStringLiteral("fr1"), std::nullopt})));
    // The room is loaded by a request of its own. Sending before it has arrived could post
    // settings without the room, and the check of focusRoomId below would fail.
    ASSERT_TRUE(ChatFixture::eventually([&] {
        return f.container.read(chatSettingsProvider(ChatKey{QStringLiteral("fr1"), std::nullopt}))->focusRoomTitle() ==
               QStringLiteral("Legal");
    }));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ChatNotifier *chat = f.chat();  // the new chat of the room: its settings carry the room
        ASSERT_TRUE(ChatFixture::eventually([&] { return !chat->isStreaming(); }));
        ChatFixture::settle();
        // The cases share one fixture, so only the difference counts. The number is taken after
        // settling, so that a late request of the case before is not charged to this one.
        const int before = f.requestsTo("GET", "/focus-rooms");
        ASSERT_TRUE(f.send(chat, QStringLiteral("q"), QStringLiteral("fr1")));
        EXPECT_EQ(f.lastStream()->request->chatSettings().focusRoomId(), std::optional<std::string>("fr1"));
        c.end(f, chat);
        ASSERT_TRUE(ChatFixture::eventually([&] { return !chat->isStreaming(); }));
        if (c.reloads) {
            EXPECT_TRUE(ChatFixture::eventually([&] { return f.requestsTo("GET", "/focus-rooms") - before == 1; }));
            // Lets the reload finish before the next case starts, which would otherwise begin with
            // a list that is still loading.
            ASSERT_TRUE(ChatFixture::eventually([&] { return !f.container.read(focus_rooms::focusRoomsProvider)->isLoading(); }));
        } else {
            ChatFixture::pause();  // time for a request that should not come
            EXPECT_EQ(f.requestsTo("GET", "/focus-rooms"), before);
        }
    }
    // A send that fails before the stream opens reloads nothing either.
    f.tokenValid = false;
    const int before = f.requestsTo("GET", "/focus-rooms");
    EXPECT_FALSE(f.send(f.chat(), QStringLiteral("q"), QStringLiteral("fr1")));
    ChatFixture::pause();
    EXPECT_EQ(f.requestsTo("GET", "/focus-rooms"), before);
}

TEST_F(ChatNotifierTest, ManyChunksInOneFrameAreOneChange)
{
    ChatNotifier *chat = f.chat(QStringLiteral("t1"));
    ASSERT_TRUE(f.send(chat, QStringLiteral("q")));
    const QString key = chat->currentMessageId();
    ChatMessageNotifier *message = f.container.read(chatMessageProvider(key));
    int changes = 0;
    // The message outlives this body (disposal clears it, which is a change): the counting must
    // end with the counter.
    QObject counting;
    QObject::connect(message, &ChatMessageNotifier::stateChanged, &counting, [&changes] { ++changes; });
    for (int i = 0; i < 500; ++i)
        f.lastStream()->event(contentEvent("TEXT_CHUNK", "x"));
    // The chunks are collected and not shown one by one: 500 of them ask for a single frame, and
    // nothing is signalled before that frame comes. Views so redraw once per frame however fast
    // the answer arrives.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(f.clock->pending(), 1u);
    f.clock->tick();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(message->contentSize(), 500u);
    EXPECT_EQ(message->message()->content(), std::string(500, 'x'));
    f.clock->tick();  // nothing new: no change
    EXPECT_EQ(changes, 1);
    // A new chunk after a tick has to ask for a frame again. The text then grows to 501 characters
    // with one further change, so earlier text is neither lost nor repeated.
    f.lastStream()->event(contentEvent("TEXT_CHUNK", "y"));
    f.clock->tick();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(message->contentText(), QString(500, QLatin1Char('x')) + QLatin1Char('y'));
}

TEST(TickFrameClockTest, EveryRequestOfATickRunsOnceAndAGoneContextNotAtAll)
{
    TickFrameClock clock;
    QObject kept;
    auto gone = std::make_unique<QObject>();
    int runs = 0;
    int goneRuns = 0;
    clock.requestFrame(&kept, [&runs] { ++runs; });
    clock.requestFrame(&kept, [&runs] { ++runs; });
    clock.requestFrame(gone.get(), [&goneRuns] { ++goneRuns; });
    // Destroyed after its request but before any tick, since no event loop has run yet. The
    // callback must be dropped together with its context.
    gone.reset();
    EXPECT_EQ(runs, 0);  // never inside the request
    ASSERT_TRUE(ChatFixture::eventually([&runs] { return runs == 2; }));
    // Reaching two runs does not show that it stays at two. The pause gives the clock time for
    // further ticks, in which a repeated request or the one of the gone object would show up.
    ChatFixture::pause(std::chrono::milliseconds(60));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(goneRuns, 0);
    // The clock has been idle by now, so this checks that a new request gets it going again.
    clock.requestFrame(&kept, [&runs] { ++runs; });
    ASSERT_TRUE(ChatFixture::eventually([&runs] { return runs == 3; }));
}

TEST_F(ChatNotifierTest, SourcesToolCallsAndWebSearchesGoToTheirMessage)
{
    ChatNotifier *chat = f.chat(QStringLiteral("t1"));
    history(QStringLiteral("t1"));
    ASSERT_TRUE(f.send(chat, QStringLiteral("q")));
    const QString key = chat->currentMessageId();
    // Web searches live in a provider of their own under the message's key, while sources are
    // written into the metadata of the answer in the history. The two are therefore checked in
    // different places.
    f.holds.push_back(f.container.hold(webSearchesProvider(key)));
    auto stream = f.lastStream();
    stream->event(fromJson<api::ChatStreamEventSourcesDto>(json::parse(
        R"({"sources":[{"citationIndex":1,"type":"WEBSITE","website":{"title":"Example","url":"https://example.com","faviconUrl":"https://example.com/f.ico"}}],"type":"SOURCES"})")));
    stream->event(fromJson<api::ChatStreamEventWebSearchStartedDto>(json::parse(
        R"({"type":"WEB_SEARCH_STARTED","webSearchCallId":"ws-1","webSearchRequest":{"query":"dorvo","type":"SEARCH"}})")));
    // A tool event that did not decode arrives as a content event of its type: ignored.
    stream->event(contentEvent("TOOL_CALL_FINISHED", ""));
    ChatFixture::settle();
    EXPECT_EQ(messagesOf(QStringLiteral("t1"))[1].metadata().sources().size(), 1u);
    EXPECT_EQ(f.container.read(webSearchesProvider(key))->state().size(), 1u);
    stream->event(contentEvent("END", ""));
    ASSERT_TRUE(ChatFixture::eventually([&] { return !chat->isStreaming(); }));
    EXPECT_EQ(f.container.read(webSearchesProvider(key))->state().size(), 1u);  // stays while a view shows it
}

}  // namespace
}  // namespace dorvo::chat::testing
