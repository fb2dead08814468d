/*
 * Logs through an app logger on one end of a linked messenger pair and checks what arrives at a
 * local backend. A record goes from the logger's listener to the reporter, whose client calls over
 * m_app to the plugin on m_native, and the plugin sends an envelope to the backend named by the
 * DSN. The fixture leaves the reporter stopped, so a test has to run start() before logging what
 * it wants to see. Sending is not finished when a log call returns, so the tests wait for the
 * envelope.
 */
#include "silent_update_presenter.h"
#include <dorvo/plugins/analytics_plugin.h>
#include <dorvo/plugins/auto_updater_plugin.h>
#include <dorvo/plugins/crash_reporting_plugin.h>
#include <dorvo/shell/app_constants.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/desktop/menu_bar.h>
#include <dorvo/shell/services/analytics_client.h>
#include <dorvo/shell/services/auto_updater_client.h>
#include <dorvo/shell/services/channel_call.h>
#include <dorvo/shell/services/channel_crash_reporter.h>
#include <dorvo/shell/services/crash_reporting_client.h>
#include <dorvo/test/run_task.h>
#include <dorvo/test/service_backends.h>

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTest>

namespace dorvo::shell {
namespace {

using nlohmann::json;

// The logger forwarding to the plugin client, with the real plugins behind a messenger pair.
class CrashWiringTest : public ::testing::Test {
protected:
    // The plugins already sit on m_native when the body links the messengers, as members are built
    // first. The listener asks for the reporter's pointer at each record; m_logger is the last
    // member and so is destroyed before the reporter it forwards to.
    CrashWiringTest()
    {
        engine::BinaryMessenger::link(m_app, m_native);
        m_logger.addListener([this](const LogRecord &record) { forwardLogToCrashReporting(record, m_reporter.get()); });
    }

    test::TestBackend m_backend;
    test::ServiceBackends m_services{m_backend};
    engine::BinaryMessenger m_app;
    engine::BinaryMessenger m_native;
    plugins::CrashReportingPlugin m_crashPlugin{&m_native};
    plugins::AnalyticsPlugin m_analyticsPlugin{&m_native};
    plugins::AutoUpdaterPlugin m_updaterPlugin{&m_native, std::make_unique<fakes::SilentUpdatePresenter>(), QStringLiteral("1.4.0"),
                                               QStringLiteral("57")};
    std::shared_ptr<ChannelCrashReporter> m_reporter =
        std::make_shared<ChannelCrashReporter>(std::make_shared<ChannelCrashReportingClient>(&m_app));
    AppLogger m_logger{false};
};

TEST_F(CrashWiringTest, LogRecordsBecomeBreadcrumbsAndAnEnvelopeAtTheBackend)
{
    ASSERT_TRUE(test::runTask(m_reporter->start(configureCrashReporting(m_services.dsn(), QStringLiteral("1.4.0+57")))));
    m_reporter->setUser(CrashUser{QStringLiteral("u-7"), QStringLiteral("lin@example.invalid"), QStringLiteral("Lin")});
    // Three records give two breadcrumbs and one envelope: the info and the warning travel with
    // the error that follows, and the error is not listed among its own breadcrumbs.
    m_logger.info(QStringLiteral("Opened the knowledge base"));
    m_logger.warning(QStringLiteral("Slow answer"), LogError(QStringLiteral("took 9 s")));
    m_logger.error(QStringLiteral("Upload failed"), LogError(QStringLiteral("disk full")),
                   StackTrace{QStringLiteral("#0 upload()")});

    ASSERT_TRUE(test::waitUntil([&] { return !m_services.envelopes().empty(); }));
    // waitUntil returns at the first envelope, so without this pause a second one, say for the
    // warning, could arrive after the size check.
    QTest::qWait(50);
    ASSERT_EQ(m_services.envelopes().size(), 1u);
    const json payload = m_services.envelopes().front().items.front().json();
    EXPECT_EQ(payload["level"], "error");
    EXPECT_EQ(payload["logger"], kCrashLoggerName);
    EXPECT_EQ(payload["message"]["formatted"], "Upload failed");
    EXPECT_EQ(payload["exception"]["values"][0]["value"], "disk full");
    EXPECT_EQ(payload["extra"]["stack_trace"], "#0 upload()");
    EXPECT_EQ(payload["user"]["id"], "u-7");
    const json crumbs = payload["breadcrumbs"]["values"];
    ASSERT_EQ(crumbs.size(), 2u) << crumbs.dump();
    EXPECT_EQ(crumbs[0]["message"], "Opened the knowledge base");
    EXPECT_EQ(crumbs[1]["level"], "warning");
    // A breadcrumb's error text carries the prefix "text: ", while the exception value above is
    // the bare "disk full".
    EXPECT_EQ(crumbs[1]["data"]["error"], "text: took 9 s");
}

TEST_F(CrashWiringTest, NothingReachesTheReporterBeforeItRuns)
{
    // Logged while the reporter is stopped, so it is dropped and not held back for start();
    // otherwise two envelopes would be there at the end.
    m_logger.error(QStringLiteral("Before start"));
    ASSERT_TRUE(test::runTask(m_reporter->start(configureCrashReporting(m_services.dsn()))));
    m_logger.error(QStringLiteral("After start"));
    ASSERT_TRUE(test::waitUntil([&] { return !m_services.envelopes().empty(); }));
    test::runTask(m_reporter->close());
    m_logger.error(QStringLiteral("After close"));
    QTest::qWait(100);
    ASSERT_EQ(m_services.envelopes().size(), 1u);
    EXPECT_EQ(m_services.envelopes().front().items.front().json()["message"]["formatted"], "After start");
}

TEST_F(CrashWiringTest, UserFeedbackGoesOutOnlyWhileReportingRuns)
{
    // Without a running reporter the call still completes, but its text is lost: the one envelope
    // below carries the second message.
    test::runTask(m_reporter->captureUserFeedback(
        UserFeedback{QStringLiteral("Before start"), QStringLiteral("lin@example.invalid"), QStringLiteral("Lin")}));
    ASSERT_TRUE(test::runTask(m_reporter->start(configureCrashReporting(m_services.dsn()))));
    test::runTask(m_reporter->captureUserFeedback(
        UserFeedback{QStringLiteral("The space never loads"), QStringLiteral("lin@example.invalid"), QStringLiteral("Lin")}));
    ASSERT_TRUE(test::waitUntil([&] { return !m_services.envelopes().empty(); }));
    QTest::qWait(50);
    ASSERT_EQ(m_services.envelopes().size(), 1u);
    const json feedback = m_services.envelopes().front().items.front().json()["contexts"]["feedback"];
    EXPECT_EQ(feedback["message"], "The space never loads");
    EXPECT_EQ(feedback["contact_email"], "lin@example.invalid");
    EXPECT_EQ(feedback["name"], "Lin");
}

// Every HTTP request of the process is sent through the stand-in backend as its proxy, so a
// request to any host, real or not, shows up there.
class LoopbackProxy {
public:
    // The old proxy is copied in the initialiser list, before the body replaces it. The port is
    // narrowed to 16 bits, so it has to fit.
    explicit LoopbackProxy(int port)
        : m_previous(QNetworkProxy::applicationProxy())
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                                         static_cast<quint16>(port)));
    }
    // Restoring here also covers a failed ASSERT, which returns from the test early; later tests
    // in the process would otherwise keep this proxy.
    ~LoopbackProxy() { QNetworkProxy::setApplicationProxy(m_previous); }

private:
    QNetworkProxy m_previous;
};

TEST_F(CrashWiringTest, TheDefaultSettingsSendNothingAnywhere)
{
    const LoopbackProxy proxy(m_backend.port());
    {
        // The trap works: a request to an outside host arrives at the backend.
        QNetworkAccessManager manager;
        // The manager is the reply's parent. The reply is declared later and so deleted first,
        // which takes it off the manager's children before the manager deletes them.
        std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(QUrl(QStringLiteral("http://probe.example.invalid/x")))));
        ASSERT_TRUE(test::waitUntil([&] { return reply->isFinished(); }));
        ASSERT_EQ(m_backend.requests().size(), 1u);
        EXPECT_EQ(m_backend.requests().front().header("Host"), "probe.example.invalid");
    }
    // The probe's own request must not count below. The connection counter is not reset here, so
    // its present value is kept for comparison.
    m_backend.clearRequests();
    const int connectionsBefore = m_backend.connections();

    // The start-up with this build's defaults: crash reporting, analytics and the update checks.
    const DeploymentConfig &builtIn = AppConstants::production();
    EXPECT_TRUE(builtIn.sentryDsn().isEmpty());
    EXPECT_TRUE(builtIn.postHogApiKey().isEmpty());
    EXPECT_TRUE(defaultUpdateFeedUrl().isEmpty());
    EXPECT_FALSE(test::runTask(m_reporter->start(configureCrashReporting(builtIn.sentryDsn(), QStringLiteral("1.4.0")))));
    ChannelAnalyticsClient analytics(&m_app);
    test::runTask(analytics.setup(analyticsConfigFrom(builtIn.postHogApiKey(), builtIn.postHogHost())));
    const auto updater = std::make_shared<ChannelAutoUpdaterClient>(&m_app);
    test::runTask(startBackgroundUpdateChecks(updater));
    test::runTask(checkForUpdatesNow(updater));

    m_logger.info(QStringLiteral("Logged in"));
    m_logger.error(QStringLiteral("Something failed"), LogError(QStringLiteral("boom")));
    // With no key set up, a flag lookup just has no value, but a reload is an error that reaches
    // the caller as an exception.
    EXPECT_FALSE(test::runTask(analytics.getFeatureFlagResult(QStringLiteral("url-config"), true)).has_value());
    EXPECT_THROW(test::runTask(analytics.reloadFeatureFlags()), ChannelCallError);

    QTest::qWait(200);
    EXPECT_TRUE(m_backend.requests().empty());
    // Comparing connections as well covers one that was opened without a request being recorded.
    EXPECT_EQ(m_backend.connections(), connectionsBefore);
}

}  // namespace
}  // namespace dorvo::shell
