/*
 * Builds the app's router inside a state container whose providers are overridden, so that a test
 * decides the session, connectivity, user, window width and deployment. RoutingFixture takes a
 * Start, makes a crash reporter and a preferences cache, builds the container over them and reads
 * the router from it last. Login and connectivity pass through two Switch notifiers watched by the
 * overriding providers, so flipping one travels through the container's own rebuilds. The
 * fixture's setters settle queued events before they return, which lets a test check the location
 * right afterwards. LogCapture works on its own and gathers what the application logger emits.
 */
#pragma once

#include "../fake_crash_reporter.h"

#include <dorvo/api.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/shell/current_user.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/routing/app_router.h>
#include <dorvo/shell/session/auth_notifier.h>
#include <dorvo/shell/session/critical_error.h>
#include <dorvo/shell/session/current_user_details.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace dorvo::shell::test_routing {

/// A switch the test flips; the session and connectivity overrides follow it.
class Switch : public state::Notifier<bool> {
public:
    explicit Switch(bool initial) : m_initial(initial) {}
    void set(bool value) { setState(value); }

protected:
    bool build() override { return m_initial; }

private:
    // build answers with this value, not with the last one given to set.
    bool m_initial;
};

// Inline, so all test sources that include this header share one provider object. The initial
// values here, signed out and online, give way to those of Start in RoutingFixture::overrides.
inline const state::NotifierProvider<Switch> loggedInSwitch(QStringLiteral("loggedInSwitch"), [](state::Ref) {
    return std::make_unique<Switch>(false);
}, state::Lifetime::KeepAlive);
inline const state::NotifierProvider<Switch> onlineSwitch(QStringLiteral("onlineSwitch"), [](state::Ref) {
    return std::make_unique<Switch>(true);
}, state::Lifetime::KeepAlive);

/// The signed-in user's details as the test sets them.
class FixedUserDetails : public CurrentUserDetailsNotifier {
public:
    explicit FixedUserDetails(std::optional<api::UserDetailsDto> user) : m_user(std::move(user)) {}

protected:
    // An empty optional means that there are no user details, which is what an empty role in Start
    // leads to.
    std::optional<api::UserDetailsDto> build() override { return m_user; }

private:
    std::optional<api::UserDetailsDto> m_user;
};

/// A user of the given role ("ADMIN", "USER").
inline api::UserDetailsDto userWithRole(const std::string &role)
{
    // Read through the API's own serializers instead of being filled field by field, so the role
    // text is interpreted there and not here.
    const nlohmann::ordered_json json = {
        {"id", "u1"},
        {"email", "ada@example.invalid"},
        {"firstName", "Ada"},
        {"lastName", "Lovelace"},
        {"role", role},
        {"isActive", true},
        {"companyDetails",
         {{"id", "company-1"},
          {"name", "Company"},
          {"subscriptionDetails",
           {{"plan", "ENTERPRISE"}, {"interval", "ANNUALLY"}, {"numberOfSeats", 5}, {"status", "ACTIVE"},
            {"currentPeriodEndsAt", "2025-01-31T00:00:00.000Z"}}}}},
    };
    return api::apiJsonSerializers().deserialize<api::UserDetailsDto>(json);
}

/// Lets queued calls and the container's rebuilds run.
inline void settle()
{
    // Dispatches posted events in five rounds without waiting, so timers and sockets get no turn.
    // A test that depends on those needs a real wait.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
}

/// What the application logger receives while it lives.
class LogCapture {
public:
    // The listener writes through this, so a capture has to stay at the address where it was made.
    LogCapture() : m_id(appLogger().addListener([this](const LogRecord &record) { records.push_back(record); })) {}
    // Runs before the members are destroyed, so the listener is removed ahead of the vector it
    // writes to.
    ~LogCapture() { appLogger().removeListener(m_id); }

    QStringList messages() const
    {
        QStringList all;
        for (const LogRecord &record : records)
            all.append(record.message);
        return all;
    }

    // Has to stay declared above m_id, whose initializer registers the listener: the vector then
    // exists before the first record can arrive.
    std::vector<LogRecord> records;

private:
    int m_id;
};

// What a test chooses before the container exists. Each field has a default, so a test names only
// what differs, as in {.loggedIn = true, .role = "ADMIN"}, in the order of declaration.
struct Start {
    bool loggedIn = false;
    bool online = true;
    /// The signed-in user's role; empty: no user details.
    const char *role = "";
    // Takes effect through stored preferences, not through a provider override.
    bool onPremise = false;
    double width = 1300;
};

/// The app's router in a container whose session, connectivity and user are the test's.
class RoutingFixture {
public:
    explicit RoutingFixture(Start start = {})
        : m_reporter(std::make_shared<fakes::FakeCrashReporter>(true)),
          m_cache(test::runTask(PreferencesCache::load(std::make_shared<MemoryPreferencesStore>(preferences(start))))),
          m_container(overrides(start))
    {
        // Set before the router is first read, so the router starts out with this width instead of
        // seeing a resize.
        m_container.read(routerWindowProvider)->setWidth(start.width);
        router = m_container.read(routerProvider);
        settle();
    }

    // With nothing stored, the built-in cloud values hold. The keys are the three that a saved
    // server configuration writes, and values other than the built-in ones make the deployment
    // on-premise.
    static PreferenceMap preferences(const Start &start)
    {
        if (!start.onPremise)
            return {};
        return {{QStringLiteral("apiBaseUrl"), QStringLiteral("https://api.company.example/v1")},
                {QStringLiteral("authIssuer"), QStringLiteral("https://auth.company.example")},
                {QStringLiteral("authClientId"), QStringLiteral("company-client")}};
    }

    std::vector<state::Override> overrides(const Start &start)
    {
        // Copied out of start because the lambdas keep them: a provider may be built after the
        // reference has ended.
        const bool loggedIn = start.loggedIn;
        const bool online = start.online;
        std::optional<api::UserDetailsDto> user;
        // Looks at the first character, so an empty role leaves the user unset. The pointer itself
        // must not be null.
        if (*start.role)
            user = userWithRole(start.role);
        // The session and connectivity providers watch their switches and so follow later changes,
        // while the user's details have no switch and come from Start alone.
        return {
            routerProvider.overrideWith(&buildAppRouter),
            loggedInSwitch.overrideWith([loggedIn](state::Ref) { return std::make_unique<Switch>(loggedIn); }),
            onlineSwitch.overrideWith([online](state::Ref) { return std::make_unique<Switch>(online); }),
            isLoggedInProvider.overrideWith([](state::Ref ref) { return ref.watch(loggedInSwitch)->state(); }),
            hasConnectivityProvider.overrideWith([](state::Ref ref) { return ref.watch(onlineSwitch)->state(); }),
            currentUserDetailsProvider.overrideWith(
                [user](state::Ref) { return std::make_unique<FixedUserDetails>(user); }),
            preferencesCacheProvider.overrideWithValue(m_cache),
            crashReporterProvider.overrideWithValue(m_reporter),
        };
    }

    // Flips the session switch only; the user's details aren't touched by this call.
    void setLoggedIn(bool value)
    {
        m_container.read(loggedInSwitch)->set(value);
        settle();
    }
    void setOnline(bool value)
    {
        m_container.read(onlineSwitch)->set(value);
        settle();
    }
    void setWidth(double width)
    {
        m_container.read(routerWindowProvider)->setWidth(width);
        settle();
    }
    void report(CriticalError error)
    {
        m_container.read(connectionErrorProvider)->report(std::move(error));
        settle();
    }
    void clearError()
    {
        m_container.read(connectionErrorProvider)->clear();
        settle();
    }
    // Settles after navigating, which a direct call on router doesn't do, so changes queued by the
    // navigation have run by the time this returns.
    void go(const QString &location)
    {
        router->go(location);
        settle();
    }
    QString location() const { return router->location(); }

    state::Container &container() { return m_container; }
    fakes::FakeCrashReporter &reporter() { return *m_reporter; }
    std::shared_ptr<fakes::FakeCrashReporter> reporterHandle() { return m_reporter; }

    // Declared first and so released last: the container is destroyed while this handle still
    // holds the router.
    std::shared_ptr<router::Router> router;

private:
    // overrides reads the reporter and the cache while the container is being initialised, so both
    // must stay declared above it.
    std::shared_ptr<fakes::FakeCrashReporter> m_reporter;
    std::shared_ptr<PreferencesCache> m_cache;
    state::Container m_container;
};

}  // namespace dorvo::shell::test_routing
