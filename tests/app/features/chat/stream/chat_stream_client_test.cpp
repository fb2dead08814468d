/*
 * Runs the chat stream client against a scripted backend and checks what its listener hears and
 * what goes over the wire. Usually a test queues a ChatScript, passes openStream the fixture's
 * client, a cancel handle, a request and the callbacks of a Heard, then turns the event loop with
 * waitUntil until the log shows the end. The returned subscription has to be kept, because
 * destroying it cancels a running stream. Failures and cancels reach the listener as one error
 * followed by one end, whereas a listener that has left hears nothing.
 */
#include "dorvo/chat/stream/chat_stream_client.h"
#include "dorvo/chat/stream/sse_event_parser.h"
#include "dorvo/chat/stream/utf8_check.h"

#include <dorvo/api/client/api_client.h>
#include <dorvo/api/client/api_exception.h>
#include <dorvo/api/client/interceptors.h>
#include <dorvo/http/http_client.h>
#include <dorvo/test/core_api_backend.h>
#include <dorvo/test/run_task.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace dorvo;
using namespace std::chrono_literals;
using chat::ChatStreamCancelHandle;
using chat::ChatStreamClient;
using chat::ChatStreamListener;
using chat::ChatStreamSubscription;
using test::ChatScript;
using test::CoreApiBackend;
using test::waitUntil;

namespace {

// A session whose token is valid at once and never changes, so the Authorization header can be
// compared as the fixed text "Bearer token-1".
class Session : public api::SessionAuth {
public:
    QCoro::Task<bool> ensureValidToken() override { co_return true; }
    std::optional<QString> currentAccessToken() const override { return QStringLiteral("token-1"); }
    void startLogout() override {}
};

/// Keeps the options of every request as the end of the chain sees them (time-outs composed).
class OptionsRecorder : public http::Interceptor {
public:
    std::vector<http::RequestOptions> seen;
    QCoro::Task<http::RequestStep> onRequest(http::RequestOptions options) override
    {
        // Has to copy before the next line moves the options on; the other way round, the record
        // would hold a moved-from object.
        seen.push_back(options);
        co_return http::RequestStep::next(std::move(options));
    }
};

/// What the listener heard, in order: "event TYPE content", "error <text>", "done".
struct Heard {
    std::vector<std::string> log;
    // Kept beside the log because the log holds just the message text, while errorAs needs the
    // exception itself to check its class and fields.
    std::exception_ptr error;
    // A count and not a flag, so that a second end shows up as 2.
    int dones = 0;

    // The three callbacks capture this, so a Heard must stay where it is and outlive the
    // subscription. The tests therefore declare it before the subscription, or use the fixture's
    // member, and locals are destroyed in reverse order.
    ChatStreamListener listener()
    {
        return ChatStreamListener{
            [this](const api::ChatStreamEventDto &event) {
                std::string line = "event " + std::string(api::name(event.type()));
                // A content event adds a space even when its content is empty: END is logged as
                // "event END " with a trailing space, while a structured event such as SOURCES
                // ends after its type.
                if (event.is<api::ChatStreamEventContentDto>())
                    line += " " + event.get<api::ChatStreamEventContentDto>().content();
                log.push_back(line);
            },
            [this](std::exception_ptr failure) {
                error = failure;
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception &caught) {
                    log.push_back(std::string("error ") + caught.what());
                }
            },
            [this] {
                ++dones;
                log.push_back("done");
            }};
    }
    // Looks at the end alone. Waiting for it also covers the error, which comes before the end
    // when a stream fails.
    bool ended() const { return dones > 0; }
    std::size_t events() const
    {
        // Errors and the end do not start with "event", so a log of "event TEXT_CHUNK a", "error
        // x", "done" counts as 1.
        return std::count_if(log.begin(), log.end(), [](const std::string &l) { return l.starts_with("event"); });
    }
};

// Builds one server-sent event: a data line and the blank line that closes it. dump() escapes line
// breaks, so the payload stays on one line, and it throws on malformed UTF-8, which is why the
// broken pieces further down are written by hand.
std::string framed(const std::string &type, const std::string &content)
{
    return "data: " + nlohmann::json{{"type", type}, {"content", content}}.dump() + "\n\n";
}

// Both ids are optional and are left out of the JSON when absent. The other values are fixed, and
// the first test compares the whole body as text, so a change here has to be made there too.
api::ChatStreamRequestDto request(std::optional<std::string> threadId = std::nullopt,
                                  std::optional<std::string> focusRoomId = std::nullopt)
{
    api::ChatRequestSettingsDtoBuilder settings;
    settings.setChatMode(api::ChatMode::SELECTION)
        .setSelectedResourceIds(std::vector<std::string>{"r-1"})
        .setSelectedHttpToolIds(std::vector<std::string>{})
        .setIsWebSearchEnabled(true)
        .setFocusRoomId(std::move(focusRoomId));
    api::ChatStreamRequestDtoBuilder builder;
    builder.setUserMessage("Hello?").setChatSettings(settings.build()).setChatThreadId(std::move(threadId));
    return builder.build();
}

/// Lets the event loop run for a while, so that whatever would still arrive does.
void settle(std::chrono::milliseconds time = 150ms)
{
    // The condition never holds, so the wait lasts its full time and its result is of no interest.
    // Tests call this before they check that something did not happen.
    waitUntil([] { return false; }, time);
}

// Returns the error as an E, or null when it is of another class. The pointer leads to a copy that
// the next call for the same E on this thread replaces, so it should be used before then. The
// error itself must not be null, as std::rethrow_exception requires an exception.
template <typename E>
const E *errorAs(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const E &caught) {
        // The caught reference may not outlive the handler, hence the copy. The optional lets
        // emplace build a fresh one on each call without E needing a default constructor or
        // assignment.
        static thread_local std::optional<E> kept;
        kept.emplace(caught);
        return &*kept;
    } catch (...) {
        return nullptr;
    }
}

class ChatStream : public ::testing::Test {
protected:
    // Builds a new client on each call, aimed at the fixture's backend unless a base URL is given.
    // The short receive time-out is for the pause test; the 7 s connect time-out is there to be
    // recognised in the recorded options.
    std::shared_ptr<api::ApiClient> client(std::chrono::milliseconds receiveTimeout = 30s, QString baseUrl = {})
    {
        http::BaseOptions base;
        base.receiveTimeout = receiveTimeout;
        base.connectTimeout = 7s;
        auto http = std::make_shared<http::HttpClient>(base);
        http->setBaseUrl(baseUrl.isEmpty() ? backend.baseUrl() : baseUrl);
        http->addInterceptor(std::make_shared<api::AuthInterceptor>(std::make_shared<Session>()));
        api::ShellServices services;
        http->addInterceptor(std::make_shared<api::ErrorInterceptor>(services));
        // Added last, so that it records the options after the auth and error interceptors have
        // had their turn.
        http->addInterceptor(recorder);
        return std::make_shared<api::ApiClient>(http);
    }

    // GoogleTest creates a new fixture for each test, so the backend starts without requests and
    // requests().at(0) is the first one this test sent.
    CoreApiBackend backend;
    std::shared_ptr<OptionsRecorder> recorder = std::make_shared<OptionsRecorder>();
    // A cancelled handle stays cancelled. Tests that open several streams therefore make a handle
    // for each one instead of sharing this.
    std::shared_ptr<ChatStreamCancelHandle> handle = std::make_shared<ChatStreamCancelHandle>();
    Heard heard;
};

}  // namespace

TEST_F(ChatStream, DeliversEveryEventInOrderThenTheEndThroughTheSessionsClient)
{
    backend.queueChatAnswer(ChatScript::events(CoreApiBackend::sampleChatEvents()));
    const auto api = client();
    const auto subscription = ChatStreamClient::openStream(*api, handle, request(), heard.listener());
    // The callbacks come from the event loop, which has not turned yet. Callers depend on this:
    // they can store the subscription before the first event arrives.
    EXPECT_TRUE(heard.log.empty()) << "nothing runs inside openStream";
    ASSERT_TRUE(waitUntil([&] { return heard.ended(); }, 10s));
    // Eleven events and the end. "event ERROR sample error" is an event the server sent, not a
    // call of onError, so the stream goes on to END after it.
    const std::vector<std::string> expected = {
        "event THREAD_CREATED thread-1", "event THREAD_TITLE A title", "event TOOL_CALL_STARTED",
        "event TOOL_CALL_FINISHED", "event WEB_SEARCH_STARTED", "event WEB_SEARCH_FINISHED", "event SOURCES",
        "event TEXT_CHUNK Hello", "event TEXT_CHUNK  world", "event ERROR sample error", "event END ", "done"};
    EXPECT_EQ(heard.log, expected);

    const auto sent = backend.requests().at(0);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/chat");
    EXPECT_EQ(sent.header("Accept"), "text/event-stream");
    EXPECT_EQ(sent.header("Cache-Control"), "no-cache");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("Authorization"), "Bearer token-1");  // the session's interceptor ran
    // A new chat without a focus room: neither member is written.
    EXPECT_EQ(sent.body, R"({"userMessage":"Hello?","chatSettings":{"chatMode":"SELECTION","selectedResourceIds":["r-1"],)"
                         R"("selectedHttpToolIds":[],"isWebSearchEnabled":true}})");
    // Gives a second end the time to arrive before the count is checked. A stream that ends by
    // itself must also leave the handle uncancelled.
    settle();
    EXPECT_EQ(heard.dones, 1);
    EXPECT_FALSE(handle->cancelled());
}

TEST_F(ChatStream, AnExistingThreadInAFocusRoomSendsBothIds)
{
    // No answer is queued, since the stream's content does not matter here; the wait only makes
    // sure that the request has been sent and dealt with.
    const auto api = client();
    const auto subscription = ChatStreamClient::openStream(*api, handle, request("t-9", "fr-2"), heard.listener());
    ASSERT_TRUE(waitUntil([&] { return heard.ended(); }, 10s));
    // Parsed rather than compared as text, so the order of the members plays no part in this test.
    const auto body = nlohmann::json::parse(backend.requests().at(0).body);
    EXPECT_EQ(body.at("chatThreadId"), "t-9");
    EXPECT_EQ(body.at("chatSettings").at("focusRoomId"), "fr-2");
}

TEST_F(ChatStream, HeadersGoOutInTheirOrder)
{
    // Records the header lines as they were sent. The canned answer has no Content-Length, so
    // closing the connection is what marks the end of the body.
    test::RawHttpRecorder raw("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n" +
                              framed("END", ""));
    const auto api = client(30s, raw.baseUrl().toString());
    const auto subscription = ChatStreamClient::openStream(*api, handle, request(), heard.listener());
    ASSERT_TRUE(waitUntil([&] { return heard.ended(); }, 10s));
    EXPECT_EQ(heard.log, (std::vector<std::string>{"event END ", "done"}));
    const auto requests = raw.requests();
    ASSERT_EQ(requests.size(), 1u);
    // Picks out the three headers in the order they were received and skips whatever the HTTP
    // library adds. The prefixes are case-sensitive, so the spelling of the names is checked as
    // well.
    std::vector<std::string> ours;
    for (const std::string &line : requests[0].headerLines) {
        for (const char *name : {"Accept:", "Cache-Control:", "Content-Type:"}) {
            if (line.starts_with(name))
                ours.push_back(line);
        }
    }
    EXPECT_EQ(ours, (std::vector<std::string>{"Accept: text/event-stream", "Cache-Control: no-cache",
                                              "Content-Type: application/json"}));
}

TEST_F(ChatStream, APauseLongerThanTheReceiveTimeOutDoesNotEndTheStream)
{
    // The pause of 800 ms is more than three times the client's 250 ms receive time-out, so a
    // time-out still in force would end the stream before END.
    backend.queueChatAnswer(ChatScript::events({framed("TEXT_CHUNK", "a"), framed("TEXT_CHUNK", "b"), framed("END", "")}, 800ms));
    const auto api = client(250ms);
    const auto subscription = ChatStreamClient::openStream(*api, handle, request(), heard.listener());
    ASSERT_TRUE(waitUntil([&] { return heard.ended(); }, 20s));
    EXPECT_EQ(heard.log, (std::vector<std::string>{"event TEXT_CHUNK a", "event TEXT_CHUNK b", "event END ", "done"}));
    // Off for this request only; the connect time-out stays the client's.
    ASSERT_EQ(recorder->seen.size(), 1u);
    // An empty optional means that this request has no receive time-out at all, not a longer one.
    EXPECT_FALSE(recorder->seen[0].receiveTimeout.has_value());
    EXPECT_EQ(recorder->seen[0].connectTimeout, std::chrono::milliseconds(7s));

    // The same client's other requests still time out after 250 ms of silence.
    backend.setResponse("GET", "/chat/settings", test::CannedResponse::afterDelay(800ms));
    http::RequestScope scope;
    http::RequestOptions options;
    options.path = QStringLiteral("/chat/settings");
    // The answer comes after 800 ms and the limit is 250 ms, so send has to throw. Returning
    // normally is reported as a failure by the line after it.
    try {
        test::runTask(api->httpClient()->send(options, scope));
        ADD_FAILURE() << "the request did not time out";
    } catch (const http::HttpError &error) {
        EXPECT_EQ(error.kind(), http::ErrorKind::ReceiveTimeout);
    }
}

TEST_F(ChatStream, FailuresGiveOneErrorAndOneEnd)
{
    // One way for a stream to fail: the script, the number of events heard before the failure, and
    // a check of the exception.
    struct Case {
        const char *name;
        ChatScript script;
        std::size_t events;
        // A function returning void because ASSERT_NE needs one. A failed assertion leaves just
        // this function, and the loop goes on with the next case.
        std::function<void(const std::exception_ptr &)> check;
    };
    // The connection breaks after two of the three pieces: a and b are heard, END is not, hence 2
    // expected events.
    ChatScript dropped = ChatScript::events({framed("TEXT_CHUNK", "a"), framed("TEXT_CHUNK", "b"), framed("END", "")}, 20ms);
    dropped.dropAfter = 2;
    ChatScript malformed;
    // E2 82 starts a three-byte character whose last byte never comes. Until the body ends, that
    // byte could still follow, so the fault can only be told at the end.
    malformed.pieces = {framed("TEXT_CHUNK", "a"), "data: {\"type\":\"TEXT_CHUNK\",\"content\":\"\xE2\x82"};
    ChatScript badByte;
    // C0 AF is an overlong form that UTF-8 forbids, so it fails in the middle of the body. The END
    // behind it must not be delivered: the expected count stays at 1.
    badByte.pieces = {framed("TEXT_CHUNK", "a"), "data: \xC0\xAF\n\n", framed("END", "")};
    const std::vector<Case> cases = {
        {"server error with a JSON body",
         ChatScript::errorStatus(500, R"({"messageKey":"internal_error","messageFallback":"Something broke"})"), 0,
         [](const std::exception_ptr &error) {
             const auto *api = errorAs<api::ApiException>(error);
             ASSERT_NE(api, nullptr);
             EXPECT_EQ(api->statusCode(), 500);
             EXPECT_EQ(api->messageKey(), "internal_error");
         }},
        {"dropped connection", dropped, 2,
         [](const std::exception_ptr &error) {
             const auto *http = errorAs<http::HttpError>(error);
             ASSERT_NE(http, nullptr);
             EXPECT_EQ(http->kind(), http::ErrorKind::ConnectionError);
         }},
        {"event over the size limit", ChatScript::oversizedEvent(300000), 0,
         [](const std::exception_ptr &error) {
             // The script asks for 300000, beyond the limit of 262144 (256 * 1024), so the event
             // is given up and none is heard.
             const auto *state = errorAs<chat::SseStateError>(error);
             ASSERT_NE(state, nullptr);
             EXPECT_STREQ(state->what(), "SSE event exceeded 262144 bytes");
         }},
        {"UTF-8 sequence cut off by the end of the body", malformed, 1,
         [](const std::exception_ptr &error) { EXPECT_NE(errorAs<chat::Utf8FormatError>(error), nullptr); }},
        {"malformed UTF-8 inside the body", badByte, 1,
         [](const std::exception_ptr &error) { EXPECT_NE(errorAs<chat::Utf8FormatError>(error), nullptr); }},
    };
    const auto api = client();
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Hides the fixture's member on purpose: each case starts with an empty log and a count of
        // zero.
        Heard heard;
        backend.queueChatAnswer(test.script);
        const auto subscription =
            ChatStreamClient::openStream(*api, std::make_shared<ChatStreamCancelHandle>(), request(), heard.listener());
        ASSERT_TRUE(waitUntil([&] { return heard.ended(); }, 10s));
        // Without this pause, an event or a second end arriving after the first end would go
        // unnoticed.
        settle();
        EXPECT_EQ(heard.events(), test.events);
        // Guards the index size() - 2 below, which would wrap around on a shorter log.
        ASSERT_GE(heard.log.size(), 2u);
        EXPECT_TRUE(heard.log[heard.log.size() - 2].starts_with("error ")) << heard.log[heard.log.size() - 2];
        EXPECT_EQ(heard.log.back(), "done");
        EXPECT_EQ(heard.dones, 1);
        test.check(heard.error);
    }
}

TEST_F(ChatStream, StopAbortsTheRequestAndEndsOnce)
{
    ChatScript script = ChatScript::events({framed("THREAD_CREATED", "t-1")});
    for (int i = 0; i < 20; ++i)
        script.pieces.push_back(framed("TEXT_CHUNK", "x"));
    script.gap = 10ms;
    // Holds the answer before piece 1, counted from zero: THREAD_CREATED goes out and the 20 text
    // chunks wait for releaseChatHold.
    script.holdBefore = 1;
    backend.queueChatAnswer(script);
    const auto api = client();
    const auto subscription = ChatStreamClient::openStream(*api, handle, request(), heard.listener());
    // Waits for both sides. The client has heard the first event and the backend stands at its
    // hold, so the cancel meets a stream that is open for certain.
    ASSERT_TRUE(waitUntil([&] { return heard.events() == 1 && backend.heldChatAnswers() == 1; }, 10s));

    handle->cancel(QStringLiteral("user_cancelled"));
    EXPECT_EQ(heard.log.size(), 1u) << "the cancel takes effect on a later turn";
    ASSERT_TRUE(waitUntil([&] { return heard.ended(); }, 10s));
    const auto *cancelled = errorAs<http::HttpError>(heard.error);
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(cancelled->kind(), http::ErrorKind::Cancelled);
    // The reason given to cancel travels through to the error's cause.
    EXPECT_EQ(cancelled->cause(), "user_cancelled");

    // The backend finds the client gone once it writes again.
    backend.releaseChatHold();
    EXPECT_TRUE(waitUntil([&] { return backend.chatStreamsClosedByClient() == 1; }, 10s));
    // A second cancel, with another reason, must add nothing: the log stays at one event, one
    // error and one end.
    handle->cancel(QStringLiteral("disposed"));
    settle();
    EXPECT_EQ(heard.log.size(), 3u);
    EXPECT_EQ(heard.dones, 1);
    EXPECT_EQ(backend.chatStreamsCompleted(), 0);
}

TEST_F(ChatStream, ACancelWithoutReasonAndOneBeforeTheStartSendNothing)
{
    // Cancelled before openStream is even called. The listener still gets its error and end, and
    // gets them from the event loop as in the other cases.
    handle->cancel();
    const auto api = client();
    const auto subscription = ChatStreamClient::openStream(*api, handle, request(), heard.listener());
    EXPECT_TRUE(heard.log.empty()) << "nothing runs inside openStream";
    ASSERT_TRUE(waitUntil([&] { return heard.ended(); }, 10s));
    const auto *cancelled = errorAs<http::HttpError>(heard.error);
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(cancelled->kind(), http::ErrorKind::Cancelled);
    // The text used when cancel was given no reason.
    EXPECT_EQ(cancelled->cause(), "SSE cancelled");
    EXPECT_EQ(heard.log.size(), 2u);
    settle();
    // The cancel is noticed before anything is sent, so the backend has seen no request.
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(ChatStream, TheListenerLeavingCancelsTheHandleAndHearsNothingMore)
{
    ChatScript script = ChatScript::events({framed("THREAD_CREATED", "t-1"), framed("TEXT_CHUNK", "x"), framed("END", "")}, 10ms);
    script.holdBefore = 1;
    backend.queueChatAnswer(script);
    const auto api = client();
    auto subscription = ChatStreamClient::openStream(*api, handle, request(), heard.listener());
    ASSERT_TRUE(waitUntil([&] { return heard.events() == 1 && backend.heldChatAnswers() == 1; }, 10s));
    // Destroying the subscription is how a listener leaves. It cancels the handle within this
    // call, as the next line checks without turning the event loop.
    subscription.reset();
    EXPECT_TRUE(handle->cancelled());
    std::optional<QString> reason;
    // Listening to a handle that is already cancelled calls back at once with the stored reason,
    // so the value can be read on the next line.
    handle->listen([&](const std::optional<QString> &value) { reason = value; });
    EXPECT_EQ(reason, QStringLiteral("listener cancelled stream"));

    backend.releaseChatHold();
    EXPECT_TRUE(waitUntil([&] { return backend.chatStreamsClosedByClient() == 1; }, 10s));
    settle();
    // Neither an error nor an end follows, unlike after a cancel through the handle, where the
    // listener is still there to be told.
    EXPECT_EQ(heard.log, std::vector<std::string>{"event THREAD_CREATED t-1"});
}

TEST_F(ChatStream, CallbacksMayEndTheSubscriptionThemselves)
{
    // Destroyed inside onEvent: nothing follows, not even the rest of the same piece.
    {
        Heard heard;
        std::unique_ptr<ChatStreamSubscription> subscription;
        ChatStreamListener listener = heard.listener();
        // Copied first and captured by value, because listener.onEvent is replaced next; a wrapper
        // that called the member itself would call itself without end.
        auto onEvent = listener.onEvent;
        listener.onEvent = [&, onEvent](const api::ChatStreamEventDto &event) {
            onEvent(event);
            // Destroys the subscription while one of its own callbacks is still running, so
            // delivery must not touch it after the callback returns.
            subscription.reset();
        };
        // All three events are joined into one piece, so b and END may already have been received
        // when the first callback ends the stream.
        backend.queueChatAnswer(ChatScript::events({framed("TEXT_CHUNK", "a") + framed("TEXT_CHUNK", "b") + framed("END", "")}));
        const auto api = client();
        subscription = ChatStreamClient::openStream(*api, std::make_shared<ChatStreamCancelHandle>(), request(), listener);
        // Waits for an event and not for the end, since no end will come.
        ASSERT_TRUE(waitUntil([&] { return heard.events() > 0; }, 10s));
        settle();
        EXPECT_EQ(heard.log, std::vector<std::string>{"event TEXT_CHUNK a"});
    }
    // The handle cancelled inside onEvent: the listener is still there, so the cancel error and
    // the end follow, and nothing else.
    {
        Heard heard;
        auto cancelHandle = std::make_shared<ChatStreamCancelHandle>();
        ChatStreamListener listener = heard.listener();
        auto onEvent = listener.onEvent;
        listener.onEvent = [&, onEvent](const api::ChatStreamEventDto &event) {
            onEvent(event);
            cancelHandle->cancel(QStringLiteral("user_cancelled"));
        };
        backend.queueChatAnswer(ChatScript::events({framed("TEXT_CHUNK", "a") + framed("TEXT_CHUNK", "b") + framed("END", "")}));
        const auto api = client();
        const auto subscription = ChatStreamClient::openStream(*api, cancelHandle, request(), listener);
        // Here the end does come, so it can be waited for. The log holds a, the cancel error and
        // the end; b and END are dropped.
        ASSERT_TRUE(waitUntil([&] { return heard.ended(); }, 10s));
        settle();
        ASSERT_EQ(heard.log.size(), 3u);
        EXPECT_EQ(heard.log[0], "event TEXT_CHUNK a");
        EXPECT_TRUE(heard.log[1].starts_with("error "));
        EXPECT_EQ(heard.log[2], "done");
    }
    // Destroyed inside onError: no onDone follows.
    {
        Heard heard;
        std::unique_ptr<ChatStreamSubscription> subscription;
        ChatStreamListener listener = heard.listener();
        auto onError = listener.onError;
        listener.onError = [&, onError](std::exception_ptr error) {
            onError(error);
            subscription.reset();
        };
        backend.queueChatAnswer(ChatScript::errorStatus(500, R"({"messageKey":"internal_error","messageFallback":"x"})"));
        const auto api = client();
        subscription = ChatStreamClient::openStream(*api, std::make_shared<ChatStreamCancelHandle>(), request(), listener);
        // Waits for the first entry, because onDone is not expected and ended() would stay false.
        ASSERT_TRUE(waitUntil([&] { return !heard.log.empty(); }, 10s));
        settle();
        EXPECT_EQ(heard.log.size(), 1u);
        EXPECT_EQ(heard.dones, 0);
    }
}

TEST_F(ChatStream, ACancelAfterTheEndChangesNothing)
{
    backend.queueChatAnswer(ChatScript::events({framed("TEXT_CHUNK", "a"), framed("END", "")}));
    const auto api = client();
    auto subscription = ChatStreamClient::openStream(*api, handle, request(), heard.listener());
    ASSERT_TRUE(waitUntil([&] { return heard.ended(); }, 10s));
    // Tries the three ways of stopping a stream after it has ended: the handle, the subscription's
    // cancel and its destruction. None may add to the log.
    handle->cancel(QStringLiteral("user_cancelled"));
    subscription->cancel();
    subscription.reset();
    settle();
    EXPECT_EQ(heard.log, (std::vector<std::string>{"event TEXT_CHUNK a", "event END ", "done"}));
}

TEST(ChatStreamCancelHandle, PassesOnlyTheFirstReason)
{
    ChatStreamCancelHandle handle;
    std::vector<std::optional<QString>> reasons;
    // Registered before the cancel, so it is called from within cancel itself; no event loop runs
    // in this test.
    handle.listen([&](const std::optional<QString> &reason) { reasons.push_back(reason); });
    EXPECT_FALSE(handle.cancelled());
    handle.cancel(QStringLiteral("user_cancelled"));
    handle.cancel(QStringLiteral("disposed"));
    EXPECT_TRUE(handle.cancelled());
    // "disposed" is missing because the handle was cancelled already: the first reason stays and
    // the callback runs once.
    EXPECT_EQ(reasons, (std::vector<std::optional<QString>>{QStringLiteral("user_cancelled")}));
}
