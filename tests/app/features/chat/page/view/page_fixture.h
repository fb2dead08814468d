/*
 * Sets up what the chat page needs to run in a test: preferences in memory, a backend with canned
 * answers, a router and a state container whose providers are overridden to use them. A test
 * navigates with go() or gets a notifier from chat(), sends text, and then plays the server
 * through lastStream(). ToastCapture works apart from this, on the shared toast service. Some
 * overrides capture the fixture's address, so it has to stay in place while its container lives.
 */
#pragma once

#include "../../state/chat_fixture.h"

#include <dorvo/chat/state/chat_handles.h>
#include <dorvo/knowledge/private_space.h>
#include <dorvo/router/router_provider.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/preferences_cache.h>
#include <dorvo/shell/routing/app_router.h>
#include <dorvo/shell/session/auth_notifier.h>
#include <dorvo/ui_kit/toast_service.h>

#include <QObject>

#include <functional>
#include <memory>

namespace dorvo::chat::testing {

/// Every toast the app's toast service presents while it lives.
class ToastCapture {
public:
    ToastCapture()
    {
        // The connection has no context object that would end it, so the destructor must
        // disconnect; otherwise a later toast would be written into a destroyed vector.
        m_connection = QObject::connect(ui_kit::ToastService::shared(), &ui_kit::ToastService::presented,
                                        [this](int, const QString &message, const QString &kind, const QString &, bool) {
                                            shown.push_back({kind, message});
                                        });
    }
    ~ToastCapture() { QObject::disconnect(m_connection); }
    std::vector<std::pair<QString, QString>> shown;  // (kind, message)

private:
    QMetaObject::Connection m_connection;
};

/// The chat page's state over the stand-in core API: a signed-in, online user with English texts,
/// the app's router, a fake answer stream and the preferences in memory.
struct PageFixture {
    using RouterBuilder = std::function<std::shared_ptr<router::Router>(state::Ref)>;

    // The preferences are used twice: the store gets a copy, then the cache takes the moved
    // original. This rests on store being declared before cache, as members are initialised in
    // order of declaration.
    explicit PageFixture(shell::PreferenceMap preferences = {}, RouterBuilder routerBuilder = &shell::buildAppRouter)
        : store(std::make_shared<shell::MemoryPreferencesStore>(withLanguage(preferences)))
        , cache(std::make_shared<shell::PreferencesCache>(store, withLanguage(std::move(preferences))))
        , container(overrides(std::move(routerBuilder)))
    {
        // Empty first answers, so a page opened without further setup finds no threads, rooms or
        // messages. A test can set other answers afterwards.
        backend.setResponse("GET", "/chat/threads", ok(pageJson({}, false, std::nullopt)));
        backend.setResponse("GET", "/chat/settings", ok(settingsJson()));
        backend.setResponse("GET", "/focus-rooms", ok(json::array()));
        backend.setResponse("GET", "/chat/threads/{chatThreadId}/history", ok(json::array()));
    }

    ~PageFixture()
    {
        // The holds go first, then the pause gives requests on their way time to finish while the
        // backend is still there to answer.
        holds.clear();
        ChatFixture::pause(std::chrono::milliseconds(100));
    }

    static shell::PreferenceMap withLanguage(shell::PreferenceMap preferences)
    {
        // emplace keeps an existing entry, so a given language such as de stays and only a map
        // without one gets en.
        preferences.emplace(QStringLiteral("language"), QStringLiteral("en"));
        return preferences;
    }

    std::vector<state::Override> overrides(RouterBuilder routerBuilder)
    {
        // The token check passes on every call here; in ChatFixture the test decides it through
        // tokenValid.
        return {shell::apiClientProvider.overrideWith([this](state::Ref) {
                    return api::createTokenApiClient({backend.baseUrl(), QStringLiteral("test-agent")}, {},
                                                     QStringLiteral("token"));
                }),
                shell::currentUserIdProvider.overrideWithValue(std::optional<QString>(QStringLiteral("u1"))),
                chatTokenCheckProvider.overrideWithValue([]() { return ChatFixture::tokenAnswer(true); }),
                frameClockProvider.overrideWithValue(clock),
                shell::preferencesCacheProvider.overrideWithValue(cache),
                router::routerProvider.overrideWith(std::move(routerBuilder)),
                shell::isLoggedInProvider.overrideWithValue(true),
                shell::hasConnectivityProvider.overrideWithValue(true),
                knowledge::privateSpaceIdProvider.overrideWithValue(QStringLiteral("personal-space")),
                chatStreamOpenerProvider.overrideWithValue(
                    [this](const api::ApiClient &, std::shared_ptr<ChatStreamCancelHandle> handle,
                           const api::ChatStreamRequestDto &request,
                           ChatStreamListener listener) -> std::unique_ptr<ChatStreamSubscription> {
                        // The fixture and the subscription share the stream, so a test can still
                        // inspect it after the subscription is gone. Nothing listens to the handle
                        // here, so cancelReason stays empty; listenerLeft is what shows that the
                        // stream was left.
                        auto stream = std::make_shared<FakeStream>();
                        stream->handle = handle;
                        stream->request = request;
                        stream->listener = std::move(listener);
                        streams.push_back(stream);
                        return std::make_unique<FakeSubscription>(stream);
                    })};
    }

    /// The router's current location.
    QString location() { return container.read(router::routerProvider)->location(); }
    /// Goes to `location` and lets the queued notices run.
    void go(const QString &location)
    {
        container.read(router::routerProvider)->go(location);
        ChatFixture::settle();
    }
    ChatNotifier *chat(std::optional<QString> threadId = std::nullopt)
    {
        // Both subscriptions last until the destructor, so the chat and its settings stay in use
        // between the test's calls.
        holds.push_back(container.hold(chatNotifierProvider(threadId)));
        holds.push_back(container.hold(chatSettingsProvider(ChatKey{std::nullopt, threadId})));
        return container.read(chatNotifierProvider(threadId));
    }
    bool send(ChatNotifier *chat, const QString &text)
    {
        // runTask turns the coroutine into a plain result, so tests can call this like an ordinary
        // function.
        return test::runTask(chat->sendMessage(text, std::nullopt));
    }
    // Null until the first stream has been opened.
    std::shared_ptr<FakeStream> lastStream() const { return streams.empty() ? nullptr : streams.back(); }

    test::CoreApiBackend backend;
    std::shared_ptr<FakeFrameClock> clock = std::make_shared<FakeFrameClock>();
    std::shared_ptr<shell::MemoryPreferencesStore> store;
    std::shared_ptr<shell::PreferencesCache> cache;
    std::vector<std::shared_ptr<FakeStream>> streams;
    // Declared after the backend, clock, cache and streams that its overrides use, so it is built
    // after them and destroyed before them.
    state::Container container;
    // Declared last, so any remaining subscriptions end before the container does.
    std::vector<state::Subscription> holds;
};

}  // namespace dorvo::chat::testing
