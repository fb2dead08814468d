#pragma once

#include "../fake_crash_reporter.h"
#include "../sample_user.h"
#include "session_fakes.h"

#include <dorvo/api.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/shell/current_user.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/session/auth_notifier.h>
#include <dorvo/shell/session/critical_error.h>
#include <dorvo/shell/session/current_user_details.h>
#include <dorvo/state/container.h>
#include <dorvo/test/core_api_backend.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

namespace dorvo::shell::test_session {

inline const QString kUserAgent = QStringLiteral("dorvo AI/1.4.0+57 (Unknown Device)");

/// "/users/me" as the server sends it for `id`.
inline std::string userJson(const std::string &id, const std::string &first = "Ada", const std::string &last = "Lovelace")
{
    return api::apiJsonSerializers().serialize(dorvo::test::sampleUser(id, first, last)).dump();
}

/// "/spaces/private" as the server sends it.
inline std::string privateSpaceJson(const std::string &id = "space-1")
{
    const nlohmann::ordered_json owner = {
        {"type", "USER"},
        {"user",
         {{"id", "u1"}, {"email", "u1@example.invalid"}, {"role", "USER"}, {"firstName", "Ada"},
          {"lastName", "Lovelace"}, {"isActive", true}, {"accessibleSpaces", nlohmann::ordered_json::array()},
          {"groups", nlohmann::ordered_json::array()}}}};
    const nlohmann::ordered_json space = {
        {"id", id},
        {"name", "Private"},
        {"owner", owner},
        {"scope", "PRIVATE"},
        {"myPermission", "OWNER"},
        {"accessPermissions",
         {{"groups", nlohmann::ordered_json::array()}, {"users", nlohmann::ordered_json::array()}, {"company", "NONE"}}}};
    return space.dump();
}

inline test::CannedResponse ok(std::string body)
{
    test::CannedResponse response;
    response.body = std::move(body);
    return response;
}

using fakes::ForwardingUserManager;

/// The session's API client, once the user agent it needs has arrived; null if it never does.
inline std::shared_ptr<api::ApiClient> readyApiClient(state::Container &container)
{
    std::shared_ptr<api::ApiClient> client;
    test::waitUntil([&] {
        try {
            client = container.read(apiClientProvider);
        } catch (const api::UserAgentNotReady &) {
        }
        return client != nullptr;
    });
    return client;
}

/// The session over the stand-in core API and fake identity clients: settings in memory (the API
/// base URL points at the backend), a token store in memory, a fixed clock the test moves, a
/// ready user agent and crash reporting as the test says. `prepare` sets up each new identity
/// client before the session uses it.
struct SessionFixture {
    explicit SessionFixture(PreferenceMap preferences = {}, bool crashReporting = false)
        : prefs(std::make_shared<MemoryPreferencesStore>(withBackend(std::move(preferences), backend.baseUrl()))),
          cache(test::runTask(PreferencesCache::load(prefs))),
          reporter(std::make_shared<fakes::FakeCrashReporter>(crashReporting)),
          container(overrides())
    {
        backend.setResponse("GET", "/users/me", ok(userJson("u1")));
        backend.setResponse("GET", "/spaces/private", ok(privateSpaceJson()));
    }

    static PreferenceMap withBackend(PreferenceMap preferences, const QString &baseUrl)
    {
        if (!preferences.contains(QStringLiteral("apiBaseUrl")))
            preferences.emplace(QStringLiteral("apiBaseUrl"), baseUrl);
        return preferences;
    }

    std::vector<state::Override> overrides()
    {
        return {preferencesCacheProvider.overrideWithValue(cache),
                userAgentProvider.overrideWithValue(kUserAgent),
                crashReporterProvider.overrideWithValue(reporter),
                secureStoreProvider.overrideWithValue(store),
                browserSessionProvider.overrideWithValue(browser),
                sessionClockProvider.overrideWithValue([this] { return now; }),
                userManagerFactoryProvider.overrideWithValue(
                    [this](oidc::OidcConfig config, std::shared_ptr<oidc::SecureStore> tokens,
                           std::shared_ptr<oidc::BrowserSession>) -> std::unique_ptr<oidc::UserManager> {
                        auto fake = std::make_shared<fakes::FakeUserManager>(std::move(config), std::move(tokens));
                        if (prepare)
                            prepare(*fake);
                        managers.push_back(fake);
                        return std::make_unique<ForwardingUserManager>(fake);
                    })};
    }

    /// A user as the identity server issues it now: tokens named after `tag`, an access token
    /// valid for `expiresIn` seconds (none: no lifetime), an id token valid for an hour.
    oidc::OidcUser issuedUser(const QString &tag = QStringLiteral("1"), std::optional<qint64> expiresIn = 3600,
                              bool withRefreshToken = true) const
    {
        oidc::OidcUser user;
        user.idToken = fakes::idTokenExpiringAt(now.addSecs(3600));
        user.accessToken = QStringLiteral("access-") + tag;
        if (withRefreshToken)
            user.refreshToken = QStringLiteral("refresh-") + tag;
        user.receivedAt = now;
        user.expiresIn = expiresIn;
        return user;
    }

    /// The session notifier, built.
    AuthNotifier *auth() { return container.read(authProvider); }
    /// The identity client the session uses now.
    fakes::FakeUserManager &manager()
    {
        container.read(userManagerProvider);
        return *managers.back();
    }
    /// Builds the session, holds it as the app's views do, and waits for its first initialisation.
    AuthNotifier *started()
    {
        authHold = container.hold(authProvider);
        AuthNotifier *notifier = auth();
        test::runTask(notifier->initialized());
        return notifier;
    }
    /// The requests that reached `path` so far.
    int requestsTo(const std::string &path) const
    {
        int count = 0;
        for (const auto &request : backend.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
    /// Lets the event loop run the queued turns, deferred deletions included.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    /// The session clock: the real time to the second, moved by the tests.
    QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    test::CoreApiBackend backend;
    std::shared_ptr<MemoryPreferencesStore> prefs;
    std::shared_ptr<PreferencesCache> cache;
    std::shared_ptr<fakes::FakeCrashReporter> reporter;
    std::shared_ptr<oidc::MemorySecureStore> store = std::make_shared<oidc::MemorySecureStore>();
    std::shared_ptr<fakes::FakeBrowserSession> browser = std::make_shared<fakes::FakeBrowserSession>();
    std::function<void(fakes::FakeUserManager &)> prepare;
    std::vector<std::shared_ptr<fakes::FakeUserManager>> managers;
    state::Container container;
    state::Subscription authHold;
};

}  // namespace dorvo::shell::test_session
