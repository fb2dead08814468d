// The settings of a conversation, the history with its message lookup, the message-level state
// of a streamed answer and the composer's send action.
#include "chat_fixture.h"

#include <dorvo/chat/state/chat_composer.h>
#include <dorvo/chat/state/chat_settings.h>
#include <dorvo/chat/state/chat_threads.h>
#include <dorvo/chat/state/message_state.h>
#include <dorvo/chat/state/thread_history.h>

#include <gtest/gtest.h>

namespace dorvo::chat::testing {
namespace {

using shell::LogLevel;

// Checks the state around a conversation: the settings it sends with, the loaded history, the tool
// calls and web searches of an answer, and the composer that turns the field's text into a send.
// The fixture's backend gives canned answers, some of them delayed so that a test can act before
// they arrive. Responses have to be set before the provider that requests them is first read. The
// history, message and composer tests derive from this fixture for its container and helpers.
class ChatSettingsTest : public ::testing::Test {
protected:
    ChatFixture f;

    // The key holds the room first and the thread second: both empty is a new chat outside a room,
    // a room alone is a new chat inside it, and a thread is an existing conversation. Asking twice
    // with the same key gives the same notifier and one more hold.
    ChatSettingsNotifier *settings(ChatKey key)
    {
        f.holds.push_back(f.container.hold(chatSettingsProvider(key)));
        return f.container.read(chatSettingsProvider(key));
    }
    static std::vector<std::string> idsOf(std::initializer_list<const char *> ids)
    {
        return std::vector<std::string>(ids.begin(), ids.end());
    }
};

TEST_F(ChatSettingsTest, UpdateSourcesFollowsTheModeRules)
{
    using api::ChatMode;
    struct Case {
        const char *name;
        ChatMode startMode;
        std::vector<std::string> startIds;
        // Not set means that the caller leaves the mode alone. The ids below work the same way, so
        // a missing list differs from an empty one, which is a choice of nothing.
        std::optional<ChatMode> mode;
        std::optional<std::vector<std::string>> ids;
        ChatMode expectedMode;
        std::vector<std::string> expectedIds;
        bool logs;
    };
    // The resulting ids decide over the requested mode: AI_ONLY together with r3 ends as SELECTION
    // with r3, while AI_ONLY with an empty list stays AI_ONLY and drops r1. The last field is
    // false for the one case in which nothing changes, as then no update is logged.
    const std::vector<Case> cases = {
        {"ids while AI only switch to selection", ChatMode::AI_ONLY, {}, std::nullopt, idsOf({"r1"}), ChatMode::SELECTION, idsOf({"r1"}), true},
        {"the knowledge base clears a selection", ChatMode::SELECTION, idsOf({"r1"}), ChatMode::KNOWLEDGEBASE_ACCESSIBLE_TO_USER, std::nullopt, ChatMode::KNOWLEDGEBASE_ACCESSIBLE_TO_USER, {}, true},
        {"selection without ids keeps the ids", ChatMode::AI_ONLY, {}, ChatMode::SELECTION, std::nullopt, ChatMode::SELECTION, {}, true},
        {"selection keeps earlier ids", ChatMode::SELECTION, idsOf({"r1", "r2"}), ChatMode::SELECTION, std::nullopt, ChatMode::SELECTION, idsOf({"r1", "r2"}), false},
        {"given ids win over AI only", ChatMode::SELECTION, {}, ChatMode::AI_ONLY, idsOf({"r3"}), ChatMode::SELECTION, idsOf({"r3"}), true},
        {"an empty list in AI only stays AI only", ChatMode::SELECTION, idsOf({"r1"}), ChatMode::AI_ONLY, std::vector<std::string>{}, ChatMode::AI_ONLY, {}, true},
        {"the same ids in another order are a change", ChatMode::SELECTION, idsOf({"r1", "r2"}), std::nullopt, idsOf({"r2", "r1"}), ChatMode::SELECTION, idsOf({"r2", "r1"}), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture logs;
        ChatSettingsNotifier *notifier = settings(ChatKey{std::nullopt, std::nullopt});
        // The notifier is the same in every round, so its start state is set outright here.
        // Otherwise each case would begin with the result of the one before.
        notifier->setSettings(defaultChatSettings().rebuild([&c](api::ChatSettingsDtoBuilder &b) {
            b.setChatMode(c.startMode);
            b.setSelectedResourceIds(c.startIds);
        }));
        notifier->updateSources(c.mode, c.ids);
        EXPECT_EQ(notifier->settings().chatMode(), c.expectedMode);
        EXPECT_EQ(notifier->settings().selectedResourceIds(), c.expectedIds);
        EXPECT_EQ(logs.anyContains(QStringLiteral("Updating chat settings -> mode: ")), c.logs);
    }
}

TEST_F(ChatSettingsTest, ANewChatStartsFromTheLastUsedSettingsWithoutTheirRoom)
{
    f.backend.setResponse("GET", "/chat/settings", ok(settingsJson("SELECTION", focusRoomJson("fr-old", "Old room"),
                                                                   json::array({"r1"}))));
    ChatSettingsNotifier *outside = settings(ChatKey{});
    ASSERT_TRUE(ChatFixture::eventually([&] { return outside->settings().chatMode() == api::ChatMode::SELECTION; }));
    EXPECT_EQ(outside->settings().selectedResourceIds(), idsOf({"r1"}));
    // The mode and r1 are taken over, but the room is not: it belongs to the page on which the
    // chat was last used, and this chat is outside any room.
    EXPECT_FALSE(outside->settings().focusRoom().has_value());
}

TEST_F(ChatSettingsTest, ANewChatInARoomCarriesThePagesRoom)
{
    f.backend.setResponse("GET", "/chat/settings", ok(settingsJson("AI_ONLY", focusRoomJson("fr-old", "Old room"))));
    f.backend.setResponse("GET", "/focus-rooms/{focusRoomId}", ok(focusRoomJson("fr1", "Legal")));
    ChatSettingsNotifier *inRoom = settings(ChatKey{QStringLiteral("fr1"), std::nullopt});
    // Two requests are on their way, one for the last settings and one for the room, and either
    // can finish first. Waiting for both values keeps the test independent of the order.
    ASSERT_TRUE(ChatFixture::eventually([&] {
        return inRoom->focusRoomTitle() == QStringLiteral("Legal") && inRoom->settings().chatMode() == api::ChatMode::AI_ONLY;
    }));
    EXPECT_EQ(requestSettingsFromChatSettings(inRoom->settings()).focusRoomId(), std::optional<std::string>("fr1"));
}

TEST_F(ChatSettingsTest, AFailedSettingsRequestLeavesTheDefaultSettings)
{
    LogCapture logs;
    f.backend.setResponse("GET", "/chat/settings", apiError(500, "internal_error"));
    ChatSettingsNotifier *outside = settings(ChatKey{});
    // The settings look the same before and after the failure, so the log entry is the only sign
    // that the request has come back.
    ASSERT_TRUE(ChatFixture::eventually([&] { return logs.has(LogLevel::Error, QStringLiteral("API error while loading last chat settings")); }));
    ChatFixture::settle();
    EXPECT_EQ(outside->settings(), defaultChatSettings());
}

TEST_F(ChatSettingsTest, AThreadHasTheDefaultSettingsUntilItArrives)
{
    // The list has no threads, so t1 must be fetched singly. The delay of that answer leaves time
    // to see the default settings first.
    f.backend.setResponse("GET", "/chat/threads", ok(pageJson({}, false, std::nullopt)));
    f.backend.setResponse("GET", "/chat/threads/{chatThreadId}",
                          test::CannedResponse::afterDelay(std::chrono::milliseconds(200),
                                                           ok(threadJson("t1", "T", 0, settingsJson("AI_ONLY")))));
    ChatSettingsNotifier *thread = settings(ChatKey{std::nullopt, QStringLiteral("t1")});
    EXPECT_EQ(thread->settings(), defaultChatSettings());
    ASSERT_TRUE(ChatFixture::eventually([&] { return thread->settings().chatMode() == api::ChatMode::AI_ONLY; }));

    // Replaces the answer for the thread asked for next. The settings of t1 have already arrived
    // and are not looked at again.
    f.backend.setResponse("GET", "/chat/threads/{chatThreadId}", apiError(404, "not_found"));
    ChatSettingsNotifier *missing = settings(ChatKey{std::nullopt, QStringLiteral("gone")});
    // A missing thread leaves the settings as they were, so there is no change to wait for; more
    // rounds of the event loop give the 404 time to arrive.
    ChatFixture::settle(20);
    EXPECT_EQ(missing->settings(), defaultChatSettings());
}

TEST_F(ChatSettingsTest, AThreadsChangeBecomesTheNewChatsSettings)
{
    f.backend.setResponse("GET", "/chat/threads",
                          ok(pageJson({threadJson("t1", "T", 0, settingsJson("AI_ONLY"))}, false, std::nullopt)));
    ChatSettingsNotifier *thread = settings(ChatKey{std::nullopt, QStringLiteral("t1")});
    ChatSettingsNotifier *newChat = settings(ChatKey{});
    ASSERT_TRUE(ChatFixture::eventually([&] { return thread->settings().chatMode() == api::ChatMode::AI_ONLY; }));
    // Only ids are given, so AI_ONLY turns into SELECTION as in the mode rules above. The new chat
    // already exists and has to follow this change without being built again.
    thread->updateSources(std::nullopt, idsOf({"r9"}));
    ASSERT_TRUE(ChatFixture::eventually([&] { return newChat->settings().selectedResourceIds() == idsOf({"r9"}); }));
    EXPECT_EQ(newChat->settings().chatMode(), api::ChatMode::SELECTION);
}

TEST_F(ChatSettingsTest, ChoicesMadeBeforeTheLastUsedSettingsArriveAreKept)
{
    f.backend.setResponse("GET", "/chat/settings",
                          test::CannedResponse::afterDelay(std::chrono::milliseconds(200),
                                                           ok(settingsJson("AI_ONLY", focusRoomJson("fr-old", "Old room")))));
    f.backend.setResponse("GET", "/focus-rooms/{focusRoomId}", ok(focusRoomJson("fr1", "Legal")));
    for (const ChatKey &key : {ChatKey{}, ChatKey{QStringLiteral("fr1"), std::nullopt}}) {
        SCOPED_TRACE(key.focusRoomId.value_or(QStringLiteral("outside a room")).toStdString());
        ChatSettingsNotifier *newChat = settings(key);
        // Guards the point of the test: had the last settings arrived already, the choices below
        // would be made too late to compete with them.
        ASSERT_TRUE(f.container.read(lastChatSettingsProvider)->state().isLoading());
        newChat->updateSources(std::nullopt, idsOf({"r1", "r2"}));
        // Builds on the result of the line before, so both the ids and the web search have to
        // survive the arrival of AI_ONLY without ids.
        newChat->setSettings(newChat->settings().rebuild([](api::ChatSettingsDtoBuilder &b) { b.setIsWebSearchEnabled(true); }));
        ASSERT_TRUE(ChatFixture::eventually([&] { return !f.container.read(lastChatSettingsProvider)->state().isLoading(); }));
        ChatFixture::settle(20);
        const auto request = requestSettingsFromChatSettings(newChat->settings());
        EXPECT_EQ(request.chatMode(), api::ChatMode::SELECTION);
        EXPECT_EQ(request.selectedResourceIds(), idsOf({"r1", "r2"}));
        EXPECT_TRUE(request.isWebSearchEnabled());
        // The room still follows the page, never the one the choice was made from.
        EXPECT_EQ(request.focusRoomId(), key.focusRoomId ? std::optional<std::string>("fr1") : std::nullopt);
        f.container.invalidate(lastChatSettingsProvider);  // the next key loads late again
    }
}

TEST_F(ChatSettingsTest, AThreadKeepsItsChoiceWhenTheThreadComesBackFromTheServer)
{
    f.backend.setResponse("GET", "/chat/threads", ok(pageJson({}, false, std::nullopt)));
    f.backend.setResponse("GET", "/chat/threads/{chatThreadId}",
                          test::CannedResponse::afterDelay(std::chrono::milliseconds(200),
                                                           ok(threadJson("t1", "T", 0, settingsJson("AI_ONLY")))));
    ChatSettingsNotifier *thread = settings(ChatKey{std::nullopt, QStringLiteral("t1")});
    // Made while the thread is still on its way. The answer carries AI_ONLY and must not overwrite
    // the choice when it arrives.
    thread->updateSources(std::nullopt, idsOf({"r5"}));
    ASSERT_TRUE(ChatFixture::eventually([&] { return !f.container.read(chatThreadProvider(QStringLiteral("t1")))->state().isLoading(); }));
    ChatFixture::settle(20);
    EXPECT_EQ(thread->settings().chatMode(), api::ChatMode::SELECTION);
    EXPECT_EQ(thread->settings().selectedResourceIds(), idsOf({"r5"}));
}

TEST_F(ChatSettingsTest, RequestSettingsTakeTheToolIdsInOrder)
{
    // Builds the smallest tool that decodes; the owner is borrowed from the room's JSON to avoid
    // writing a second one.
    const auto tool = [](const std::string &id) {
        return fromJson<api::HttpToolResponseDto>(json{
            {"type", "LIMITED"},
            {"id", id},
            {"name", "Tool " + id},
            {"description", ""},
            {"owner", focusRoomJson("x", "x")["owner"]},
            {"myPermission", "VIEW"},
            {"accessPermissions", {{"groups", json::array()}, {"users", json::array()}, {"company", "NONE"}}},
            {"updatedAt", "2024-03-07T10:00:00.000Z"}});
    };
    const auto settings = defaultChatSettings().rebuild([&](api::ChatSettingsDtoBuilder &b) {
        // Added as t2, t1 on purpose: the request must list the ids in that order, and a sorted
        // set would give t1, t2.
        b.setSelectedHttpTools(api::OrderedSet<api::HttpToolResponseDto>{tool("t2"), tool("t1")});
        b.setIsWebSearchEnabled(true);
    });
    const auto request = requestSettingsFromChatSettings(settings);
    EXPECT_EQ(request.selectedHttpToolIds(), idsOf({"t2", "t1"}));
    EXPECT_TRUE(request.isWebSearchEnabled());
    EXPECT_FALSE(request.focusRoomId().has_value());
}

class ThreadHistoryTest : public ChatSettingsTest {};

TEST_F(ThreadHistoryTest, AThreadsHistoryIsLoadedAndKeyedAnew)
{
    const json message = {{"role", "USER"},
                          {"content", "hi"},
                          {"createdAt", "2024-03-07T10:00:00.000Z"},
                          {"metadata", {{"sources", json::array()}}}};
    // The same message twice: the server gives no ids, so the keys have to be made here, and two
    // equal messages must still become two entries.
    f.backend.setResponse("GET", "/chat/threads/{chatThreadId}/history", ok(json::array({message, message})));
    f.holds.push_back(f.container.hold(threadHistoryProvider(QStringLiteral("t1"))));
    auto *history = f.container.read(threadHistoryProvider(QStringLiteral("t1")));
    ASSERT_TRUE(ChatFixture::eventually([history] { return history->hasValue() && !history->isLoading(); }));
    const QStringList keys = history->keys();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_NE(keys[0], keys[1]);
    // fromString gives a null id for text it cannot read, so this checks the form of the key. The
    // next checks ask for a random id written without the braces that QUuid adds by default.
    EXPECT_FALSE(QUuid::fromString(keys[0]).isNull());
    EXPECT_EQ(QUuid::fromString(keys[0]).version(), QUuid::Random);
    EXPECT_FALSE(keys[0].startsWith(QLatin1Char('{')));

    f.holds.push_back(f.container.hold(historyMessageProvider(HistoryMessageKey{QStringLiteral("t1"), keys[1]})));
    auto *row = f.container.read(historyMessageProvider(HistoryMessageKey{QStringLiteral("t1"), keys[1]}));
    EXPECT_EQ(row->content(), QStringLiteral("hi"));
    EXPECT_EQ(row->role(), QStringLiteral("USER"));
    int rowChanges = 0;
    QObject counting;  // the row outlives this body; the counting ends with the counter
    QObject::connect(row, &HistoryMessageNotifier::stateChanged, &counting, [&rowChanges] { ++rowChanges; });
    // Runs the put to its end before going on. It adds a third entry under another key, and a row
    // must only signal when its own message changes, or each new message would redraw all rows.
    test::runTask(history->put(QStringLiteral("other"), fromJson<api::ChatMessageDto>(message)));
    ChatFixture::settle();
    EXPECT_EQ(rowChanges, 0);  // another entry changed, not this one
    EXPECT_EQ(history->keys().size(), 3);
}

TEST_F(ThreadHistoryTest, AnEmptyAnswerOrAnEmptyListShowsNoMessages)
{
    for (const auto &response : {test::CannedResponse(), ok(json::array())}) {
        f.backend.setResponse("GET", "/chat/threads/{chatThreadId}/history", response);
        // The number of requests so far makes the id new in each round: "t-0" first, then "t-1"
        // once the first history was fetched. With one fixed id the second round would read the
        // history already loaded.
        const QString id = QStringLiteral("t-") + QString::number(f.requestsTo("GET", "/chat/threads/{chatThreadId}/history"));
        f.holds.push_back(f.container.hold(threadHistoryProvider(id)));
        auto *history = f.container.read(threadHistoryProvider(id));
        ASSERT_TRUE(ChatFixture::eventually([history] { return history->hasValue() && !history->isLoading(); }));
        EXPECT_TRUE(history->keys().isEmpty());
    }
}

TEST_F(ThreadHistoryTest, AThreadOfARunningStreamIsNeverFetched)
{
    LogCapture logs;
    // The mark must be set before the history is first read, since that read decides whether to
    // fetch. Fetching could replace the messages of the running answer with what the server has so
    // far.
    f.container.read(streamingThreadIdsProvider)->add(QStringLiteral("live"));
    f.holds.push_back(f.container.hold(threadHistoryProvider(QStringLiteral("live"))));
    auto *history = f.container.read(threadHistoryProvider(QStringLiteral("live")));
    ChatFixture::settle(10);
    EXPECT_TRUE(history->hasValue());
    EXPECT_EQ(f.requestsTo("GET", "/chat/threads/{chatThreadId}/history"), 0);
    EXPECT_TRUE(logs.has(LogLevel::Debug, QStringLiteral("Skipping API fetch for chat history map for thread: live")));
}

TEST_F(ThreadHistoryTest, AFailedLoadIsLoggedAndShownAsTheHistorysError)
{
    LogCapture logs;
    f.backend.setResponse("GET", "/chat/threads/{chatThreadId}/history", apiError(500, "internal_error"));
    f.holds.push_back(f.container.hold(threadHistoryProvider(QStringLiteral("t1"))));
    auto *history = f.container.read(threadHistoryProvider(QStringLiteral("t1")));
    // The failure is kept as the history's own state, so a view can tell it from a thread without
    // messages.
    ASSERT_TRUE(ChatFixture::eventually([history] { return history->hasError(); }));
    EXPECT_TRUE(logs.has(LogLevel::Error, QStringLiteral("Failed to load chat thread history")));
}

class MessageStateTest : public ChatSettingsTest {
protected:
    // Decodes the JSON text into the wanted event type on each call, so one text can be used for
    // several events.
    template <typename T>
    static T event(const char *text)
    {
        return fromJson<T>(json::parse(text));
    }
};

TEST_F(MessageStateTest, ToolCallsCompleteTheFirstRunningCallOfTheirName)
{
    f.holds.push_back(f.container.hold(toolCallsProvider(QStringLiteral("m"))));
    auto *calls = f.container.read(toolCallsProvider(QStringLiteral("m")));
    const char *finished =
        R"({"type":"TOOL_CALL_FINISHED","toolId":"t","toolName":"Lookup","toolCallName":"lookup","isToolCallSucceeded":true,"toolCallInput":{"q":"x"}})";
    // A finish without a running call is dropped, as there is no card it could complete. Web
    // searches treat the same case differently, as the next test shows.
    calls->finished(event<api::ChatStreamEventToolCallFinishedDto>(finished));
    EXPECT_TRUE(calls->state().empty());  // nothing was running
    const char *started = R"({"type":"TOOL_CALL_STARTED","toolId":"t","toolCallName":"lookup","toolName":"Lookup"})";
    // Two calls of the same name are two cards. One finish completes just the older one; the
    // second keeps running until a finish of its own comes.
    calls->started(event<api::ChatStreamEventToolCallStartedDto>(started));
    calls->started(event<api::ChatStreamEventToolCallStartedDto>(started));
    calls->finished(event<api::ChatStreamEventToolCallFinishedDto>(finished));
    ASSERT_EQ(calls->state().size(), 2u);
    EXPECT_TRUE(calls->state()[0].isFinished);
    EXPECT_EQ(calls->state()[0].isSucceeded, std::optional<bool>(true));
    EXPECT_FALSE(calls->state()[1].isFinished);
}

TEST_F(MessageStateTest, WebSearchesAreMatchedByTheirCallId)
{
    f.holds.push_back(f.container.hold(webSearchesProvider(QStringLiteral("m"))));
    auto *searches = f.container.read(webSearchesProvider(QStringLiteral("m")));
    const char *started =
        R"({"type":"WEB_SEARCH_STARTED","webSearchCallId":"ws-1","webSearchRequest":{"query":"dorvo","type":"SEARCH"}})";
    const char *finished =
        R"({"isWebSearchSucceeded":true,"type":"WEB_SEARCH_FINISHED","webSearchCallId":"ws-1","webSearchRequest":{"query":"dorvo","type":"SEARCH"},"webSearchResult":{"websites":[{"title":"E","url":"https://example.com","faviconUrl":"https://example.com/f.ico"}]}})";
    // Unlike a tool call, a finished search without a start is kept, since its event carries the
    // query and the results and is enough for a whole card.
    searches->finished(event<api::ChatStreamEventWebSearchFinishedDto>(finished));  // no start: appended finished
    ASSERT_EQ(searches->state().size(), 1u);
    EXPECT_TRUE(searches->state()[0].isFinished);
    EXPECT_EQ(searches->state()[0].results.size(), 1u);
    // The start has the same call id as the finished entry. It must neither add a second entry nor
    // set the finished one back to running.
    searches->started(event<api::ChatStreamEventWebSearchStartedDto>(started));  // already finished: stays
    ASSERT_EQ(searches->state().size(), 1u);
    EXPECT_TRUE(searches->state()[0].isFinished);
}

TEST_F(MessageStateTest, ContentWithoutAMessageChangesNothingAndClearLetsItGo)
{
    auto hold = f.container.hold(chatMessageProvider(QStringLiteral("m")));
    auto *message = f.container.read(chatMessageProvider(QStringLiteral("m")));
    message->setContent("ignored");
    message->appendContent("ignored");
    EXPECT_FALSE(message->hasMessage());
    // Without a message the text is thrown away and no frame is asked for, so nothing can turn up
    // later on the next tick.
    EXPECT_EQ(f.clock->pending(), 0u);
    hold.cancel();
    ChatFixture::settle();
    ASSERT_TRUE(f.container.exists(chatMessageProvider(QStringLiteral("m"))));  // keeps itself alive
    // The message state stays after its last holder has gone, so it must be cleared to be let go.
    // The pointer is not valid any more after the settling below.
    message->clear();
    ChatFixture::settle();
    EXPECT_FALSE(f.container.exists(chatMessageProvider(QStringLiteral("m"))));
}

/// A stand-in for the view's text field.
class Field : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(int cursorPosition MEMBER cursorPosition)

public:
    // The composer reads and writes both members as properties. Writing them here sends no signal,
    // so a test calls textEdited() itself where typing matters.
    QString text;
    int cursorPosition = 0;
};

class ComposerTest : public ChatSettingsTest {
protected:
    // Everything is handed over before componentComplete(), in the order in which QML sets
    // properties and then completes the object. Frames and toasts are collected in vectors, so a
    // test decides when a frame happens and sees each message.
    void SetUp() override
    {
        composer.setContainer(&f.container);
        composer.setTextField(&field);
        composer.setAfterNextFrame([this](QObject *, std::function<void()> callback) { frames.push_back(callback); });
        composer.setErrorToast([this](const QString &message) { toasts.append(message); });
        composer.componentComplete();
    }
    void nextFrame()
    {
        // The list is taken out before the callbacks run. One that asks for another frame then
        // adds to the fresh list and waits for the next call, and the loop does not walk over a
        // vector that changes.
        for (auto &frame : std::exchange(frames, {}))
            frame();
    }
    QString draft() { return f.container.read(composerDraftProvider(std::nullopt))->state(); }

    // Declared before the composer, so it is destroyed after it. The container lives in the base
    // class and also outlasts the composer, which holds pointers to both.
    Field field;
    ChatComposer composer;
    std::vector<std::function<void()>> frames;
    QStringList toasts;
};

TEST_F(ComposerTest, SendsTheTrimmedTextAndClearsTheFieldTwice)
{
    field.text = QStringLiteral("  Hello there \n");
    composer.textEdited();
    EXPECT_TRUE(composer.hasText());
    // The draft keeps the text as typed, blanks and line break included. Trimming happens at the
    // send only, where "  Hello there \n" becomes "Hello there".
    EXPECT_EQ(draft(), field.text);
    composer.sendChatMessage();
    EXPECT_TRUE(field.text.isEmpty());
    EXPECT_EQ(field.cursorPosition, 0);
    EXPECT_FALSE(composer.hasText());
    EXPECT_TRUE(draft().isEmpty());
    ASSERT_TRUE(ChatFixture::eventually([this] { return !f.streams.empty(); }));
    EXPECT_EQ(f.lastStream()->request->userMessage(), "Hello there");
    field.text = QStringLiteral("\n");  // the Enter key's line break arrived after the clearing
    // The second clearing runs in this frame. Without it the late line break would stay in the
    // field as the start of the next question.
    nextFrame();
    EXPECT_TRUE(field.text.isEmpty());
    ChatFixture::settle();
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(ComposerTest, NothingIsSentForWhiteSpaceOrWhileAnAnswerStreams)
{
    field.text = QStringLiteral("   ");
    // textEdited() is not called here: the send reads the field itself. After trimming nothing is
    // left, so not even the second clearing is queued.
    composer.sendChatMessage();
    EXPECT_TRUE(frames.empty());
    field.text = QStringLiteral("first");
    composer.sendChatMessage();
    ASSERT_TRUE(ChatFixture::eventually([this] { return !f.streams.empty(); }));
    field.text = QStringLiteral("second");
    composer.sendChatMessage();
    // A refused send must leave the field alone, or the user would lose what was typed during the
    // answer.
    EXPECT_EQ(field.text, QStringLiteral("second"));
    EXPECT_EQ(f.streams.size(), 1u);
}

TEST_F(ComposerTest, AFailedSendShowsTheUnknownErrorAfterTheFrame)
{
    f.tokenValid = false;
    field.text = QStringLiteral("hello");
    composer.sendChatMessage();
    EXPECT_TRUE(toasts.isEmpty());
    // The toast depends on this step: the send has failed, but the message is shown only after the
    // frame has run.
    nextFrame();
    ASSERT_TRUE(ChatFixture::eventually([this] { return !toasts.isEmpty(); }));
    // The test sets no language, so the German and the English text are both accepted.
    EXPECT_TRUE(toasts.front() == QStringLiteral("Ein unbekannter Fehler ist aufgetreten") ||
                toasts.front() == QStringLiteral("An unknown error occurred"));
}

TEST_F(ComposerTest, AComposerThatIsGoneShowsNoToast)
{
    f.tokenValid = false;
    // On the heap, so that the test can destroy it between the send and the frame. Its own lists
    // keep it apart from the fixture's composer.
    auto gone = std::make_unique<ChatComposer>();
    QStringList goneToasts;
    std::vector<std::function<void()>> goneFrames;
    gone->setContainer(&f.container);
    gone->setTextField(&field);
    gone->setAfterNextFrame([&goneFrames](QObject *, std::function<void()> callback) { goneFrames.push_back(callback); });
    gone->setErrorToast([&goneToasts](const QString &message) { goneToasts.append(message); });
    gone->componentComplete();
    field.text = QStringLiteral("hello");
    gone->sendChatMessage();
    gone.reset();
    // The queued callbacks run although their composer is gone, which is the moment to check: they
    // must notice that and neither touch it nor show the toast. The pause after them leaves time
    // for a late failure.
    for (auto &frame : goneFrames)
        frame();
    ChatFixture::pause(std::chrono::milliseconds(100));
    EXPECT_TRUE(goneToasts.isEmpty());
}

TEST_F(ComposerTest, ADraftFromElsewhereFillsTheFieldAndAsksForFocus)
{
    int focusRequests = 0;
    QObject::connect(&composer, &ChatComposer::focusRequested, &composer, [&focusRequests] { ++focusRequests; });
    // A draft set from outside is copied into the field with the cursor behind the last character,
    // and one focus request is made so that the user can go on typing.
    f.container.read(composerDraftProvider(std::nullopt))->set(QStringLiteral("Reuse this question"));
    EXPECT_EQ(field.text, QStringLiteral("Reuse this question"));
    EXPECT_EQ(field.cursorPosition, field.text.size());
    EXPECT_EQ(focusRequests, 1);
    field.text = QStringLiteral("typed");
    // This also writes the draft, so the composer is told of its own change. Treating it as
    // foreign would move the cursor to the end and ask for focus on each key press.
    composer.textEdited();  // the composer's own change is not taken as one from elsewhere
    EXPECT_EQ(focusRequests, 1);
}

TEST_F(ComposerTest, ADraftOutlivesItsComposer)
{
    const QString thread = QStringLiteral("thread-with-draft");
    {
        Field otherField;
        ChatComposer other;
        // The thread is set before completion so that the composer works on that thread's draft.
        // At the end of the block the composer goes first and its field after it.
        other.setContainer(&f.container);
        other.setThreadId(thread);
        other.setTextField(&otherField);
        other.componentComplete();
        otherField.text = QStringLiteral("half a question");
        other.textEdited();
    }
    // Gives the container time to drop what nothing holds any more. The draft has to survive this,
    // as a user may leave a thread and come back to it later.
    ChatFixture::settle();
    Field backField;
    ChatComposer back;
    back.setContainer(&f.container);
    back.setThreadId(thread);
    back.setTextField(&backField);
    back.componentComplete();
    EXPECT_EQ(f.container.read(composerDraftProvider(thread))->state(), QStringLiteral("half a question"));
}

}  // namespace
}  // namespace dorvo::chat::testing

#include "chat_settings_history_test.moc"
