/*
 * Calls the crash, analytics and update clients and checks both what they return and what the
 * local backend received. A call goes from a client over m_app to the plugin on m_native, and the
 * answer or error comes back the same way and ends the task that runTask waits for. Services
 * without an address or key send nothing, so a test that wants traffic configures the client
 * first. Crash envelopes are waited for separately, after the capture call has returned its id.
 */
#include "silent_update_presenter.h"
#include <dorvo/plugins/analytics_plugin.h>
#include <dorvo/plugins/auto_updater_plugin.h>
#include <dorvo/plugins/crash_reporting_plugin.h>
#include <dorvo/shell/services/analytics_client.h>
#include <dorvo/shell/services/auto_updater_client.h>
#include <dorvo/shell/services/channel_call.h>
#include <dorvo/shell/services/crash_reporting_client.h>
#include <dorvo/shell/services/service_fakes.h>
#include <dorvo/test/run_task.h>
#include <dorvo/test/service_backends.h>

#include <gtest/gtest.h>

#include <QTest>

namespace dorvo::shell {
namespace {

using nlohmann::json;

// App's clients on one end of a real messenger pair, the real plugins on the other, as Runner
// registers them; the plugins answer from the stand-in backend.
class ServiceClientsTest : public ::testing::Test {
protected:
    ServiceClientsTest() { engine::BinaryMessenger::link(m_app, m_native); }

    // Declaration order matters: m_services is built on m_backend, and the plugins and clients are
    // handed pointers to the messengers, so those have to be built earlier and destroyed later.
    test::TestBackend m_backend;
    test::ServiceBackends m_services{m_backend};
    engine::BinaryMessenger m_app;
    engine::BinaryMessenger m_native;
    plugins::CrashReportingPlugin m_crashPlugin{&m_native};
    plugins::AnalyticsPlugin m_analyticsPlugin{&m_native};
    plugins::AutoUpdaterPlugin m_updaterPlugin{&m_native, std::make_unique<fakes::SilentUpdatePresenter>(), QStringLiteral("1.4.0"),
                                               QStringLiteral("57")};
    ChannelCrashReportingClient m_crash{&m_app};
    ChannelAnalyticsClient m_analytics{&m_app};
    ChannelAutoUpdaterClient m_updater{&m_app};
};

TEST_F(ServiceClientsTest, DefaultSettingsSendNothing)
{
    // What an unconfigured build starts with: no DSN, no analytics key, no update feed.
    EXPECT_TRUE(defaultUpdateFeedUrl().isEmpty());
    // An empty DSN makes start() answer false. The crash calls that follow still complete, and the
    // two captures return an empty id instead of throwing.
    EXPECT_FALSE(test::runTask(m_crash.start(configureCrashReporting(QString()))));
    CrashReportEvent event;
    event.message = QStringLiteral("boom");
    EXPECT_TRUE(test::runTask(m_crash.captureEvent(event)).isEmpty());
    CrashBreadcrumb crumb;
    crumb.message = QStringLiteral("crumb");
    test::runTask(m_crash.addBreadcrumb(crumb));
    test::runTask(m_crash.setUser(CrashReportUser{QStringLiteral("u1"), {}, {}}));
    CrashFeedback feedback;
    feedback.message = QStringLiteral("hello");
    EXPECT_TRUE(test::runTask(m_crash.captureFeedback(feedback)).isEmpty());

    test::runTask(m_analytics.setup(analyticsConfigFrom(QString(), QString())));
    EXPECT_FALSE(test::runTask(m_analytics.getFeatureFlagResult(QStringLiteral("url-config"), true)).has_value());
    EXPECT_THROW(test::runTask(m_analytics.reloadFeatureFlags()), ChannelCallError);

    test::runTask(m_updater.setFeedUrl(defaultUpdateFeedUrl()));
    // An empty feed address gives the status Disabled, which is neither Failed nor an exception.
    // The schedule set afterwards causes no request within the wait either.
    EXPECT_EQ(test::runTask(m_updater.checkForUpdates(true)).status, UpdateCheckResult::Status::Disabled);
    test::runTask(m_updater.setScheduledCheckInterval(3600));

    QTest::qWait(100);
    EXPECT_TRUE(m_backend.requests().empty());
}

TEST_F(ServiceClientsTest, CrashEventRoundTrip)
{
    const CrashReportingOptions options = configureCrashReporting(m_services.dsn(), QStringLiteral("1.4.0+57"));
    EXPECT_EQ(options.environment, QStringLiteral("prod"));
    ASSERT_TRUE(test::runTask(m_crash.start(options)));
    test::runTask(m_crash.setUser(CrashReportUser{QStringLiteral("u-1"), QStringLiteral("ada@example.invalid"), QStringLiteral("Ada")}));
    // The query is cut from the target: "/files?sort=name" arrives at the backend as "/files".
    test::runTask(m_crash.addNavigationBreadcrumb(QStringLiteral("/chat"), QStringLiteral("/files?sort=name"),
                                                  QStringLiteral("push")));
    CrashReportEvent event;
    event.message = QStringLiteral("Request failed");
    event.level = QStringLiteral("fatal");
    event.timestamp = QDateTime::fromMSecsSinceEpoch(1797000001234, Qt::UTC);
    // This ends up in two places: status and headers in contexts.response, the method in request.
    // Of the two headers Retry-After gets through, while Set-Cookie, which holds a session value,
    // is dropped.
    event.response = CrashResponseContext{QStringLiteral("DELETE"), QStringLiteral("/api/v1/files/9"), 503,
                                          {{QStringLiteral("Retry-After"), QStringLiteral("5")},
                                           {QStringLiteral("Set-Cookie"), QStringLiteral("sid=1")}},
                                          7};
    const QString id = test::runTask(m_crash.captureEvent(event));
    ASSERT_EQ(id.size(), 32);

    ASSERT_TRUE(test::waitUntil([&] { return !m_services.envelopes().empty(); }));
    const json payload = m_services.envelopes().front().items.front().json();
    EXPECT_EQ(payload["event_id"], id.toStdString());
    EXPECT_EQ(payload["level"], "fatal");
    EXPECT_EQ(payload["release"], "1.4.0+57");
    EXPECT_EQ(payload["user"]["email"], "ada@example.invalid");
    EXPECT_EQ(payload["breadcrumbs"]["values"][0]["data"]["to"], "/files");
    EXPECT_EQ(payload["contexts"]["response"]["status_code"], 503);
    EXPECT_EQ(payload["contexts"]["response"]["headers"], (json{{"Retry-After", "5"}}));
    EXPECT_EQ(payload["request"]["method"], "DELETE");
}

TEST_F(ServiceClientsTest, FeatureFlagPayloadArrivesAsJson)
{
    // The payload is JSON written as a string inside the JSON answer, so it has to be parsed a
    // second time to equal the object compared below.
    m_services.setFlagsAnswer(200, R"({"flags": {
        "mail-config": {"enabled": true, "variant": "b",
                        "metadata": {"payload": "{\"office\": \"office@example.invalid\", \"n\": [1, 2]}"}}}})");
    test::runTask(m_analytics.setup(analyticsConfigFrom(QStringLiteral("phc_key"), m_services.postHogHost())));
    const auto result = test::runTask(m_analytics.getFeatureFlagResult(QStringLiteral("mail-config"), true));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->enabled);
    EXPECT_EQ(result->variant, QStringLiteral("b"));
    EXPECT_EQ(result->payload, (json{{"office", "office@example.invalid"}, {"n", {1, 2}}}));
    EXPECT_FALSE(test::runTask(m_analytics.getFeatureFlagResult(QStringLiteral("url-config"), true)).has_value());
    test::runTask(m_analytics.reloadFeatureFlags());
    // Had both lookups and the reload fetched the flags, there would be at least three requests;
    // two means that a lookup can use flags already loaded.
    EXPECT_EQ(m_backend.requests().size(), 2u);
}

TEST_F(ServiceClientsTest, UpdateCheckRoundTrip)
{
    // The plugin was built with "1.4.0" and "57", so an entry with "1.5.0" and "60" is newer by
    // both.
    m_services.setAppcastAnswer(200, test::ServiceBackends::appcastDocument({{"60", "1.5.0"}}));
    test::runTask(m_updater.setFeedUrl(m_services.appcastUrl().toString()));
    const UpdateCheckResult found = test::runTask(m_updater.checkForUpdates(true));
    EXPECT_EQ(found.status, UpdateCheckResult::Status::UpdateAvailable);
    EXPECT_EQ(found.version, QStringLiteral("1.5.0"));

    m_services.setAppcastAnswer(404, "gone");
    // The feed address is still set from the first check. An HTTP failure comes back as a Failed
    // result with the code in its text, so a caller has to look at the status and not just catch
    // exceptions.
    const UpdateCheckResult failed = test::runTask(m_updater.checkForUpdates(false));
    EXPECT_EQ(failed.status, UpdateCheckResult::Status::Failed);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("404")));
}

TEST_F(ServiceClientsTest, MissingPluginIsAnError)
{
    // This messenger has no partner and no plugin. The call has to end in an exception, as a task
    // left waiting would hang its caller.
    engine::BinaryMessenger lonely;
    ChannelAutoUpdaterClient client{&lonely};
    EXPECT_THROW(test::runTask(client.checkForUpdates(false)), ChannelCallError);
}

}  // namespace
}  // namespace dorvo::shell
