/*
 * Tests how AppSettings saves and clears the API URL, client id and issuer of a server, which URLs
 * it accepts and when it switches the hosted services off. Fixture layers the settings over a
 * preferences cache over an in-memory store, so a test can hold back or fail writes and inspect
 * them. A save refuses bad URLs first, announces a real change while the old values still hold,
 * applies the new ones at once and completes when the store has kept them. The last test covers
 * switching off itself, with a fake analytics client and crash reporter.
 */
#include <dorvo/shell/app_constants.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/server_urls.h>
#include <dorvo/shell/services/channel_hosted_services.h>
#include <dorvo/shell/services/service_fakes.h>
#include <dorvo/test/run_task.h>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include "fake_crash_reporter.h"

namespace dorvo::shell {
namespace {

const DeploymentConfig &production()
{
    return AppConstants::production();
}

// None of these three equals a built-in value, so any one of them is enough to make a
// configuration on-premise.
const QString kOnPremApi = QStringLiteral("https://onprem.example.invalid/api");
const QString kOnPremIssuer = QStringLiteral("https://id.onprem.example.invalid/realms/acme");
const QString kOnPremClient = QStringLiteral("123456789012345678");

class CountingHostedServices final : public HostedServices {
public:
    void switchOff() override { ++switchOffs; }
    int switchOffs = 0;
};

// Settings over a cache over an in-memory store, with hosted services that count their switch-offs.
struct Fixture {
    // The cache is loaded to the end before the settings are built on it, so values passed as
    // stored are in force from the start and count as the old configuration in a later save.
    explicit Fixture(PreferenceMap stored = {})
        : store(std::make_shared<MemoryPreferencesStore>(std::move(stored))),
          cache(test::runTask(PreferencesCache::load(store))),
          hosted(std::make_shared<CountingHostedServices>()),
          settings(cache, hosted)
    {
    }
    std::shared_ptr<MemoryPreferencesStore> store;
    std::shared_ptr<PreferencesCache> cache;
    std::shared_ptr<CountingHostedServices> hosted;
    // Has to stay the last member, since its constructor takes the cache and the hosted services.
    AppSettings settings;
};

TEST(ServerConfigTest, SaveAppliesAtOnceNotifiesOnceAndCompletesWhenTheStoreHasTheValues)
{
    Fixture f;
    QSignalSpy notified(&f.settings, &state::NotifierBase::stateChanged);
    QSignalSpy onPremise(&f.settings, &AppSettings::isOnPremiseChanged);
    // The session signs out while the old values still hold.
    QString issuerWhenAnnounced;
    // Sender and receiver are the same object in one thread, so the slot runs inside the signal
    // and reads the issuer at the very moment of the announcement.
    QObject::connect(&f.settings, &AppSettings::serverConfigAboutToChange, &f.settings,
                     [&] { issuerWhenAnnounced = f.settings.authIssuer(); });
    // Holds writes back so that the time between applying the values and storing them can be
    // observed.
    f.store->holdWrites(true);

    bool done = false;
    // The lambda captures nothing on purpose: its closure is a temporary that ends with this
    // statement, while the coroutine is still waiting. The pointers are parameters and so are
    // copied into the coroutine's frame. A QCoro task starts running at once, so everything up to
    // its first real wait has happened when the call returns.
    auto save = [](AppSettings *settings, bool *done) -> QCoro::Task<void> {
        co_await settings->saveServerConfig(kOnPremApi, kOnPremClient, kOnPremIssuer);
        *done = true;
    }(&f.settings, &done);

    EXPECT_EQ(issuerWhenAnnounced, production().authIssuer());
    EXPECT_EQ(f.settings.apiBaseUrl(), kOnPremApi);
    EXPECT_EQ(f.settings.authClientId(), kOnPremClient);
    EXPECT_EQ(f.settings.authIssuer(), kOnPremIssuer);
    // Three values change but listeners are told once, so none is called between one value and the
    // next.
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(onPremise.count(), 1);
    // Gives the coroutine a chance to finish too early; without it, done would prove little by
    // still being false.
    QCoreApplication::processEvents();
    EXPECT_FALSE(done) << "saved before the store has kept the values";
    EXPECT_TRUE(f.store->values().empty());

    f.store->release();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    // The order counts in this comparison: API URL, then client id, then issuer.
    const std::vector<MemoryPreferencesStore::Write> expected = {
        {"setString", "apiBaseUrl", PreferenceValue(kOnPremApi)},
        {"setString", "authClientId", PreferenceValue(kOnPremClient)},
        {"setString", "authIssuer", PreferenceValue(kOnPremIssuer)}};
    EXPECT_EQ(f.store->writes(), expected);
}

// A change is judged by the values in force, not by what is stored. Saving the built-in values
// over an empty store, or clearing a stored issuer that equals the built-in one, alters the store
// but nothing for the session. One differing value out of three is enough for an announcement, and
// it comes once.
TEST(ServerConfigTest, TheSessionHearsOnlyOfARealChange)
{
    struct Case {
        const char *name;
        PreferenceMap stored;
        // Selects clearServerConfig; the three values after it are then unused.
        bool clear;
        QString api, client, issuer;
        bool announced;
    };
    const PreferenceMap onPrem = {{"apiBaseUrl", kOnPremApi}, {"authClientId", kOnPremClient}, {"authIssuer", kOnPremIssuer}};
    const std::vector<Case> cases = {
        {"built-in values saved over nothing", {}, false, production().apiBaseUrl(), production().authClientId(),
         production().authIssuer(), false},
        {"the same on-premise values again", onPrem, false, kOnPremApi, kOnPremClient, kOnPremIssuer, false},
        {"only the client id differs", onPrem, false, kOnPremApi, "other-client", kOnPremIssuer, true},
        {"only the API URL differs", onPrem, false, "https://api2.onprem.example.invalid", kOnPremClient, kOnPremIssuer, true},
        {"only the issuer differs", onPrem, false, kOnPremApi, kOnPremClient, "https://id2.onprem.example.invalid", true},
        {"clearing when nothing is stored", {}, true, {}, {}, {}, false},
        {"clearing the built-in values stored explicitly", {{"authIssuer", production().authIssuer()}}, true, {}, {}, {}, false},
        {"clearing an on-premise configuration", onPrem, true, {}, {}, {}, true},
    };
    for (const Case &c : cases) {
        Fixture f(c.stored);
        QSignalSpy announced(&f.settings, &AppSettings::serverConfigAboutToChange);
        if (c.clear)
            test::runTask(f.settings.clearServerConfig());
        else
            test::runTask(f.settings.saveServerConfig(c.api, c.client, c.issuer));
        EXPECT_EQ(announced.count(), c.announced ? 1 : 0) << c.name;
    }
}

// The development values count as hosted just like the production ones, so saving them leaves the
// services on. One value outside the built-in sets is enough to switch them off.
TEST(ServerConfigTest, OnlyAnOnPremiseResultSwitchesTheHostedServicesOff)
{
    struct Case {
        const char *name;
        QString api, client, issuer;
        bool switchedOff;
    };
    const std::vector<Case> cases = {
        {"built-in values", production().apiBaseUrl(), production().authClientId(), production().authIssuer(), false},
        {"development values", AppConstants::developmentApiBaseUrl(), AppConstants::developmentAuthClientId(),
         AppConstants::developmentAuthIssuer(), false},
        {"another API URL", kOnPremApi, production().authClientId(), production().authIssuer(), true},
        {"another client id", production().apiBaseUrl(), kOnPremClient, production().authIssuer(), true},
        {"another issuer", production().apiBaseUrl(), production().authClientId(), kOnPremIssuer, true},
    };
    for (const Case &c : cases) {
        Fixture f;
        test::runTask(f.settings.saveServerConfig(c.api, c.client, c.issuer));
        EXPECT_EQ(f.hosted->switchOffs, c.switchedOff ? 1 : 0) << c.name;
    }
    // Clearing brings the built-in values back but does not switch anything on or off.
    Fixture f({{"apiBaseUrl", kOnPremApi}});
    // The stored API URL alone made this configuration on-premise. Clearing removes the key
    // instead of writing the built-in value over it, which is why the cache ends up with no keys.
    test::runTask(f.settings.clearServerConfig());
    EXPECT_EQ(f.hosted->switchOffs, 0);
    EXPECT_FALSE(f.settings.isOnPremise());
    EXPECT_TRUE(f.cache->keys().isEmpty());
}

TEST(ServerConfigTest, AFailedWriteFailsTheSaveAndTheClear)
{
    Fixture f;
    f.store->failWrites(true);
    try {
        test::runTask(f.settings.saveServerConfig(kOnPremApi, kOnPremClient, kOnPremIssuer));
        // Reached only if no exception came out of the task, which would mean that the failed
        // write went unnoticed.
        ADD_FAILURE() << "the save reported success though the store kept nothing";
    } catch (const ServerConfigError &error) {
        EXPECT_EQ(error.kind(), ServerConfigError::Kind::WriteFailed);
    }
    // The running client uses the values all the same; only the promise of keeping them failed.
    EXPECT_EQ(f.settings.apiBaseUrl(), kOnPremApi);
    // The store is still set to fail, so the clear meets the same error as the save.
    try {
        test::runTask(f.settings.clearServerConfig());
        ADD_FAILURE() << "the clear reported success though the store kept nothing";
    } catch (const ServerConfigError &error) {
        EXPECT_EQ(error.kind(), ServerConfigError::Kind::WriteFailed);
    }
}

TEST(ServerConfigTest, ServerUrlsMustBeHttpsExceptOnThisMachine)
{
    struct Case {
        const char *url;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"https://id.onprem.example.invalid/realms/acme", true},
        {"HTTPS://ID.EXAMPLE.INVALID", true},
        {"http://127.0.0.1:8080/api", true},
        {"http://127.3.4.5/", true},
        {"http://[::1]:9000", true},
        {"http://localhost:5000/api/v1", true},
        {"http://LocalHost", true},
        {"http://onprem.example.invalid/api", false},
        {"http://128.0.0.1/", false},
        {"http://10.0.0.5/", false},
        {"http://localhost.example.invalid/", false},
        {"http://[::2]/", false},
        {"ftp://files.example.invalid", false},
        {"https://", false},
        {"onprem.example.invalid", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isAllowedServerUrl(QString::fromLatin1(c.url)), c.allowed) << c.url;

    // A refused URL changes nothing: no announcement, no write, no switch-off.
    Fixture f;
    QSignalSpy announced(&f.settings, &AppSettings::serverConfigAboutToChange);
    // Each pair has one bad URL, first the API's and then the issuer's, so a good value in one
    // can't cover for the other. The checks after the loop look at both attempts together.
    for (const auto &[api, issuer] : std::vector<std::pair<QString, QString>>{
             {"http://onprem.example.invalid/api", kOnPremIssuer}, {kOnPremApi, "http://id.onprem.example.invalid"}}) {
        try {
            test::runTask(f.settings.saveServerConfig(api, kOnPremClient, issuer));
            ADD_FAILURE() << "saved " << api.toStdString() << " with " << issuer.toStdString();
        } catch (const ServerConfigError &error) {
            EXPECT_EQ(error.kind(), ServerConfigError::Kind::InsecureUrl);
        }
    }
    EXPECT_EQ(announced.count(), 0);
    EXPECT_TRUE(f.store->writes().empty());
    EXPECT_EQ(f.hosted->switchOffs, 0);
    EXPECT_EQ(f.settings.apiBaseUrl(), production().apiBaseUrl());
}

TEST(ServerConfigTest, SwitchingOffDisablesAnalyticsAndClosesCrashReporting)
{
    auto analytics = std::make_shared<FakeAnalyticsClient>();
    analytics->config = analyticsConfigFrom("phc_key", "https://analytics.example.invalid");
    auto reporter = std::make_shared<fakes::FakeCrashReporter>();
    // The reporter is state of the whole process, not of this test. switchOff takes it away again,
    // so later tests in the same process don't inherit it.
    setAppCrashReporter(reporter);
    ChannelHostedServices services(analytics);
    services.switchOff();
    EXPECT_EQ(analytics->disables, 1);
    EXPECT_EQ(reporter->shutDowns, 1);
    // The process holds no reporter any more, so the logger sends nothing from now on.
    EXPECT_EQ(appCrashReporter(), nullptr);
    // No reporter is left for the second call to close, so the count stays at one.
    services.switchOff();
    EXPECT_EQ(reporter->shutDowns, 1);
}

}  // namespace
}  // namespace dorvo::shell
