// The conversation with the real answer stream against the stand-in's "/chat": what the user sees
// of a question from the send to the created thread, and a failing server.
#include "chat_fixture.h"

#include <dorvo/chat/state/chat_threads.h>
#include <dorvo/chat/state/thread_history.h>

#include <gtest/gtest.h>

namespace dorvo::chat::testing {
namespace {

std::string sse(const json &event)
{
    return "data: " + event.dump() + "\n\n";
}

std::vector<api::ChatMessageDto> messagesOf(ChatFixture &f, const ThreadKey &threadId)
{
    std::vector<api::ChatMessageDto> messages;
    if (const auto &value = f.container.read(threadHistoryProvider(threadId))->state().valueOrNull())
        for (const auto &entry : value->entries())
            messages.push_back(entry.second);
    return messages;
}

TEST(ChatOverTheStandIn, ANewChatStreamsItsAnswerIntoTheThreadTheServerCreated)
{
    ChatFixture f(false);
    // The answer waits after the thread is created, as a page moves to the thread meanwhile.
    test::ChatScript answer;
    answer.pieces = {sse({{"type", "THREAD_TITLE"}, {"content", "Greeting"}}) +
                         sse({{"type", "THREAD_CREATED"}, {"content", "th-live"}}),
                     sse({{"type", "TEXT_CHUNK"}, {"content", "Hello, "}}) +
                         sse({{"type", "TEXT_CHUNK"}, {"content", "wörld 😀."}}) + sse({{"type", "END"}, {"content", ""}})};
    answer.holdBefore = 1;
    f.backend.queueChatAnswer(answer);
    f.holds.push_back(f.container.hold(chatThreadPaginationProvider));
    auto *list = f.container.read(chatThreadPaginationProvider);
    ASSERT_TRUE(ChatFixture::eventually([list] { return !list->isLoading(); }));
    f.holds.push_back(f.container.hold(threadHistoryProvider(std::nullopt)));
    ChatNotifier *newChat = f.chat();

    ASSERT_TRUE(f.send(newChat, QStringLiteral("Hi there")));
    ASSERT_TRUE(ChatFixture::eventually([&] { return newChat->newChatThreadId() == QStringLiteral("th-live"); }));
    ChatNotifier *thread = f.chat(QStringLiteral("th-live"));
    f.holds.push_back(f.container.hold(threadHistoryProvider(QStringLiteral("th-live"))));
    EXPECT_TRUE(thread->isStreaming());
    f.backend.releaseChatHold();
    ASSERT_TRUE(ChatFixture::eventually([&] { return !thread->isStreaming(); }));
    EXPECT_FALSE(thread->hasError());

    const auto messages = messagesOf(f, QStringLiteral("th-live"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].role(), api::ChatMessageRole::USER);
    EXPECT_EQ(messages[0].content(), "Hi there");
    EXPECT_EQ(messages[1].role(), api::ChatMessageRole::ASSISTANT);
    EXPECT_EQ(messages[1].content(), "Hello, wörld 😀.");
    EXPECT_TRUE(messagesOf(f, std::nullopt).empty());
    const auto &items = list->state().valueOrNull()->items;
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().id(), "th-live");
    EXPECT_EQ(items.front().title(), "Greeting");

    // What went over the wire: the session's bearer token, and a body without a thread or room.
    std::optional<test::CoreApiRequest> posted;
    for (const auto &request : f.backend.requests())
        if (request.route == "/chat")
            posted = request;
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->headers.find("Authorization")->second, "Bearer token");
    const json body = json::parse(posted->body);
    EXPECT_EQ(body["userMessage"], "Hi there");
    EXPECT_FALSE(body.contains("chatThreadId"));
    EXPECT_FALSE(body["chatSettings"].contains("focusRoomId"));
}

TEST(ChatOverTheStandIn, AFailingServerEndsTheAnswerWithAnErrorAndKeepsTheQuestion)
{
    ChatFixture f(false);
    test::ChatScript refused;
    refused.status = 500;
    refused.errorBody = R"({"messageKey":"internal_error","messageFallback":"boom"})";
    f.backend.queueChatAnswer(refused);
    f.holds.push_back(f.container.hold(threadHistoryProvider(std::nullopt)));
    ChatNotifier *newChat = f.chat();

    ASSERT_TRUE(f.send(newChat, QStringLiteral("Anyone?")));
    ASSERT_TRUE(ChatFixture::eventually([&] { return !newChat->isStreaming(); }));
    EXPECT_TRUE(newChat->hasError());
    EXPECT_TRUE(newChat->errorMessage().isEmpty());
    const auto messages = messagesOf(f, std::nullopt);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].content(), "Anyone?");
    EXPECT_EQ(messages[1].content(), "");
}

// A thread's history that is still loading from the server when the answer creates the thread and
// ends: the copy waits for the load, and nothing runs on a finished wait (this crashed once).
TEST(ChatOverTheStandIn, ACopyIntoAHistoryThatStillLoadsWaitsForIt)
{
    ChatFixture f;
    f.backend.setResponse("GET", "/chat/threads/{chatThreadId}/history",
                          test::CannedResponse::afterDelay(std::chrono::milliseconds(200), ok(json::array())));
    f.holds.push_back(f.container.hold(threadHistoryProvider(std::nullopt)));
    f.holds.push_back(f.container.hold(threadHistoryProvider(QStringLiteral("th-x"))));
    ChatNotifier *newChat = f.chat();
    ASSERT_TRUE(f.send(newChat, QStringLiteral("q")));
    auto stream = f.lastStream();
    stream->event(contentEvent("THREAD_CREATED", "th-x"));
    stream->event(contentEvent("TEXT_CHUNK", "a"));
    stream->event(contentEvent("END", ""));
    stream->end();
    ASSERT_TRUE(ChatFixture::eventually([&] { return messagesOf(f, QStringLiteral("th-x")).size() == 2; }));
    EXPECT_EQ(messagesOf(f, QStringLiteral("th-x"))[0].content(), "q");
    EXPECT_TRUE(messagesOf(f, std::nullopt).empty());
}

}  // namespace
}  // namespace dorvo::chat::testing
