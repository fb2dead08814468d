/*
 * Replaces the surroundings of the chat state with parts a test controls: canned HTTP answers, an
 * answer stream played by hand, frames drawn on demand and captured log records. ChatFixture ties
 * them together by overriding providers in its container. Opening an answer adds a FakeStream to
 * streams, the test feeds events into it, and tick() runs the callbacks waiting for a frame. The
 * JSON helpers build bodies for the canned answers, and the static helpers run the event loop so
 * that queued work gets its turn.
 */
#pragma once

#include <dorvo/api/client/api_client.h>
#include <dorvo/api/serialization/chat_codecs.h>
#include <dorvo/api/serialization/focus_rooms_tools_codecs.h>
#include <dorvo/api/serialization/registry.h>
#include <dorvo/chat/state/chat_notifier.h>
#include <dorvo/chat/state/chat_settings.h>
#include <dorvo/chat/state/frame_clock.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/session/current_user_details.h>
#include <dorvo/state/container.h>
#include <dorvo/test/core_api_backend.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dorvo::chat::testing {

using json = nlohmann::ordered_json;

/// One answer stream as the conversation sees it; the test plays the server.
struct FakeStream {
    std::shared_ptr<ChatStreamCancelHandle> handle;
    std::optional<api::ChatStreamRequestDto> request;
    ChatStreamListener listener;
    // The two levels tell two cases apart: the outer one is empty while no cancellation was
    // recorded, the inner one when the handle was cancelled without a reason. It is filled only if
    // the opener listens to the handle, as ChatFixture's does.
    std::optional<std::optional<QString>> cancelReason;  // what the handle was cancelled with
    // Set by FakeSubscription::cancel(). From then on event(), fail() and end() deliver nothing,
    // as a listener that has left must not be called.
    bool listenerLeft = false;

    void event(const api::ChatStreamEventDto &event)
    {
        if (!listenerLeft)
            listener.onEvent(event);
    }
    void fail()
    {
        if (listenerLeft)
            return;
        // An error is followed by done, unless the error handler cancels the subscription; that is
        // why the flag is read again in between.
        listener.onError(std::make_exception_ptr(std::runtime_error("connection lost")));
        if (!listenerLeft)
            listener.onDone();
    }
    void end()
    {
        if (!listenerLeft)
            listener.onDone();
    }
};

class FakeSubscription final : public ChatStreamSubscription {
public:
    explicit FakeSubscription(std::shared_ptr<FakeStream> stream) : m_stream(std::move(stream)) {}
    // Dropping the subscription counts as cancelling, even after end(), which leaves listenerLeft
    // unset.
    ~FakeSubscription() override { cancel(); }
    void cancel() override
    {
        // The exchange makes a second cancel do nothing, such as the destructor's after an
        // explicit one. The flag is set before the handle is cancelled, so whatever that sets off
        // already finds the listener gone.
        if (std::exchange(m_stream->listenerLeft, true))
            return;
        m_stream->handle->cancel(QStringLiteral("listener cancelled stream"));
    }

private:
    std::shared_ptr<FakeStream> m_stream;
};

/// A frame clock the test advances by hand.
class FakeFrameClock final : public FrameClock {
public:
    void requestFrame(QObject *context, std::function<void()> callback) override
    {
        // The context is kept as a QPointer, so a callback whose object dies before the next frame
        // is skipped.
        m_pending.push_back({context, std::move(callback)});
    }
    /// Draws one frame.
    void tick()
    {
        // Taking the whole list first lets a callback ask for another frame while the loop runs.
        // With two waiting and one of them asking again, both run now and pending() is 1
        // afterwards.
        for (auto &pending : std::exchange(m_pending, {})) {
            if (pending.first)
                pending.second();
        }
    }
    std::size_t pending() const { return m_pending.size(); }

private:
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_pending;
};

/// Counts up when the test wants the session's API client replaced.
class ClientGeneration : public state::Notifier<int> {
public:
    // ChatFixture's apiClientProvider override watches this count, so going from 0 to 1 makes it
    // create a new client. PageFixture's override does not watch it.
    void bump() { setState(state() + 1); }

protected:
    int build() override { return 0; }
};
inline const state::NotifierProvider<ClientGeneration> clientGenerationProvider(
    QStringLiteral("clientGenerationProvider"), [](state::Ref) { return std::make_unique<ClientGeneration>(); },
    state::Lifetime::KeepAlive);

/// Every record of the application logger while it lives.
class LogCapture {
public:
    LogCapture()
    {
        // The listener holds this, so the destructor has to remove it and the capture must stay at
        // its address. Records logged before this point are not seen.
        m_id = shell::appLogger().addListener([this](const shell::LogRecord &record) { records.push_back(record); });
    }
    ~LogCapture() { shell::appLogger().removeListener(m_id); }
    // Level and whole message must both match, while anyContains() accepts a part of the message
    // at any level.
    bool has(shell::LogLevel level, const QString &message) const
    {
        for (const auto &record : records)
            if (record.level == level && record.message == message)
                return true;
        return false;
    }
    bool anyContains(const QString &text) const
    {
        for (const auto &record : records)
            if (record.message.contains(text))
                return true;
        return false;
    }
    std::vector<shell::LogRecord> records;

private:
    int m_id = 0;
};

inline json settingsJson(const std::string &mode = "AI_ONLY", std::optional<json> focusRoom = std::nullopt,
                         json resources = json::array())
{
    json settings = {{"chatMode", mode},
                     {"selectedResourceIds", resources},
                     {"selectedHttpTools", json::array()},
                     {"isWebSearchEnabled", false}};
    // The key is left out when there is no room, rather than sent as null.
    if (focusRoom)
        settings["focusRoom"] = *focusRoom;
    return settings;
}

inline json focusRoomJson(const std::string &id, const std::string &title)
{
    // The owner is u1, the user id both fixtures sign in with, which agrees with the OWNER
    // permission below.
    const json user = {{"id", "u1"},          {"email", "u1@example.invalid"},        {"role", "USER"},
                       {"firstName", "Ada"},  {"lastName", "Lovelace"},                {"isActive", true},
                       {"accessibleSpaces", json::array()}, {"groups", json::array()}};
    return {{"id", id},
            {"title", title},
            {"description", ""},
            {"instructions", ""},
            {"owner", user},
            {"files", json::array()},
            {"isFavorite", false},
            {"myPermission", "OWNER"},
            {"accessPermissions", {{"groups", json::array()}, {"users", json::array()}, {"company", "NONE"}}}};
}

// The minute goes into updatedAt only, so threads can be given an order: 5 yields
// 2024-03-07T10:05:00.000Z. It has to lie between 0 and 59 to form a valid time. Without settings
// the thread carries the defaults of settingsJson().
inline json threadJson(const std::string &id, const std::string &title, int minute = 0,
                       std::optional<json> settings = std::nullopt)
{
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "2024-03-07T10:%02d:00.000Z", minute);
    return {{"id", id},
            {"title", title},
            {"chatSettings", settings.value_or(settingsJson())},
            {"createdAt", "2024-03-07T09:00:00.000Z"},
            {"updatedAt", stamp}};
}

// hasNextPage and the token are set separately, so the caller has to keep them in step. Without a
// token its key is missing from the page.
inline json pageJson(std::vector<json> items, bool hasNextPage, std::optional<std::string> nextPageToken)
{
    json page = {{"items", items}, {"hasNextPage", hasNextPage}, {"hasPreviousPage", false}};
    if (nextPageToken)
        page["nextPageToken"] = *nextPageToken;
    return page;
}

inline test::CannedResponse ok(const json &body)
{
    // Only the body is set; status, fault and delay keep the defaults of CannedResponse.
    test::CannedResponse response;
    response.body = body.dump();
    return response;
}

inline test::CannedResponse apiError(int status, const std::string &key)
{
    test::CannedResponse response;
    response.status = status;
    response.body = json{{"messageKey", key}, {"messageFallback", "refused"}}.dump();
    return response;
}

template <typename T>
T fromJson(const json &value)
{
    // Uses the registered API serializers, so the JSON must have the shape their codecs expect.
    return api::apiJsonSerializers().deserialize<T>(value);
}

inline api::ChatStreamEventDto contentEvent(const std::string &type, const std::string &content)
{
    return fromJson<api::ChatStreamEventContentDto>(json{{"type", type}, {"content", content}});
}

/// The conversation state over the stand-in core API, with a fake stream, a fake frame clock and
/// a token check the test decides.
struct ChatFixture {
    /// `fakeStream` false: the real answer stream against the stand-in's "/chat".
    explicit ChatFixture(bool fakeStream = true) : useFakeStream(fakeStream), container(overrides())
    {
        // Empty lists and default settings for the first loads. The history route gets no answer
        // here, unlike in PageFixture, so a test that needs one sets it.
        backend.setResponse("GET", "/chat/threads", ok(pageJson({}, false, std::nullopt)));
        backend.setResponse("GET", "/chat/settings", ok(settingsJson()));
        backend.setResponse("GET", "/focus-rooms", ok(json::array()));
    }

    ~ChatFixture()
    {
        // Requests still on their way finish first: an aborted one would hold the stand-in's
        // shutdown until its read time-out.
        holds.clear();
        pause(std::chrono::milliseconds(100));
    }

    std::vector<state::Override> overrides()
    {
        // The lambdas that hold this read its members when they are called, so a test can change
        // tokenValid or openFails between two sends. For the same reason the fixture must not
        // move.
        std::vector<state::Override> overrides{shell::apiClientProvider.overrideWith([this](state::Ref ref) {
                    ref.watch(clientGenerationProvider);
                    return api::createTokenApiClient({backend.baseUrl(), QStringLiteral("test-agent")}, {},
                                                     QStringLiteral("token"));
                }),
                shell::currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("u1"))),
                chatTokenCheckProvider.overrideWithValue([this]() { return tokenAnswer(tokenValid); }),
                frameClockProvider.overrideWithValue(clock)};
        // Leaves the provider's own stream opener in place.
        if (!useFakeStream)
            return overrides;
        overrides.push_back(chatStreamOpenerProvider.overrideWithValue(
                    [this](const api::ApiClient &, std::shared_ptr<ChatStreamCancelHandle> handle,
                           const api::ChatStreamRequestDto &request,
                           ChatStreamListener listener) -> std::unique_ptr<ChatStreamSubscription> {
                        // Thrown before the stream is recorded, so a failed open leaves streams
                        // and lastStream() as they were.
                        if (openFails)
                            throw std::runtime_error("cannot open");
                        auto stream = std::make_shared<FakeStream>();
                        stream->handle = handle;
                        stream->request = request;
                        stream->listener = std::move(listener);
                        // Records the reason from the handle itself, so a cancellation that does
                        // not come through the subscription is noticed too.
                        handle->listen([stream](const std::optional<QString> &reason) { stream->cancelReason = reason; });
                        streams.push_back(stream);
                        return std::make_unique<FakeSubscription>(stream);
                    }));
        return overrides;
    }

    // The flag is passed by value, so the answer is settled when the check is called, even if
    // tokenValid changes before the task is awaited.
    static QCoro::Task<bool> tokenAnswer(bool valid) { co_return valid; }

    ChatNotifier *chat(std::optional<QString> threadId = std::nullopt)
    {
        holds.push_back(container.hold(chatNotifierProvider(threadId)));
        // As the chat page does: its settings stay shown, so their loads are not cut off.
        holds.push_back(container.hold(chatSettingsProvider(ChatKey{std::nullopt, threadId})));
        return container.read(chatNotifierProvider(threadId));
    }
    bool send(ChatNotifier *chat, const QString &text, std::optional<QString> focusRoomId = std::nullopt)
    {
        return test::runTask(chat->sendMessage(text, std::move(focusRoomId)));
    }
    // Null until a fake stream has been opened.
    std::shared_ptr<FakeStream> lastStream() const { return streams.empty() ? nullptr : streams.back(); }
    int requestsTo(const std::string &method, const std::string &route) const
    {
        int count = 0;
        // Method and route must both match exactly; 0 shows that no such request was recorded.
        for (const auto &request : backend.requests())
            count += request.method == method && request.route == route ? 1 : 0;
        return count;
    }
    /// Lets queued turns run (rebuilds, disposals, deferred deletions).
    static void settle(int turns = 5)
    {
        // One turn's work can queue more, hence several turns. Deferred deletions are sent
        // explicitly because processEvents() alone does not deliver those posted at the current
        // loop level.
        for (int i = 0; i < turns; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    /// Lets the event loop run for a while (for something that must not happen).
    static void pause(std::chrono::milliseconds duration = std::chrono::milliseconds(300))
    {
        // The condition never holds, so the whole duration passes while events are handled.
        test::waitUntil([] { return false; }, duration);
    }
    template <typename Predicate>
    static bool eventually(Predicate predicate)
    {
        // False when the condition has not come true within waitUntil's own time limit.
        return test::waitUntil(predicate);
    }

    test::CoreApiBackend backend;
    std::shared_ptr<FakeFrameClock> clock = std::make_shared<FakeFrameClock>();
    bool tokenValid = true;
    bool openFails = false;
    bool useFakeStream = true;
    std::vector<std::shared_ptr<FakeStream>> streams;
    // Built from overrides(), which reads useFakeStream and copies clock, so both have to be
    // declared above it. This order also destroys the container before the backend and the streams
    // its overrides refer to.
    state::Container container;
    // Keeps the providers asked for through chat() in use until the destructor clears it.
    std::vector<state::Subscription> holds;
};

}  // namespace dorvo::chat::testing
