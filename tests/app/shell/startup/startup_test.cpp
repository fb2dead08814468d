/*
 * Checks the start-up sequence and the hold on the first frame against fakes. The hold is shared
 * state behind free functions: holding defers a binding's first frame, releasing lets it through
 * once. The start-up tests run the whole sequence on a FakeStartupHost and read its list of calls,
 * its gates and the captured log. A start-up leaves the frame held, so these tests build on the
 * fixture that releases it before and after each one.
 */
#include "startup_fakes.h"

#include <dorvo/shell/app_constants.h>
#include <dorvo/shell/startup/app_startup.h>
#include <dorvo/shell/startup/first_frame.h>
#include <dorvo/test/run_task.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace dorvo::shell {
namespace {

using fakes::FakeFrameBinding;
using fakes::FakeStartupHost;
using fakes::LogCapture;

// Each test starts and ends with no binding held.
class FirstFrameTest : public ::testing::Test {
protected:
    void SetUp() override { releaseFirstFrame(); }
    void TearDown() override { releaseFirstFrame(); }
};

TEST_F(FirstFrameTest, HoldDefersOnceAndReleaseAllowsOnceOnly)
{
    auto binding = std::make_shared<FakeFrameBinding>();
    holdFirstFrame(binding);
    EXPECT_EQ(binding->defers, 1);
    EXPECT_EQ(binding->allows, 0);
    EXPECT_TRUE(isFirstFrameHeld());

    releaseFirstFrame();
    releaseFirstFrame();
    EXPECT_EQ(binding->allows, 1);
    EXPECT_FALSE(isFirstFrameHeld());
}

TEST_F(FirstFrameTest, AReleaseDuringTheAllowanceDoesNotAllowTwice)
{
    auto binding = std::make_shared<FakeFrameBinding>();
    // The fake calls back while the outer release is still running. The hold must be forgotten
    // before the allowance, or each nested release would allow again without end.
    binding->onAllow = [] { releaseFirstFrame(); };
    holdFirstFrame(binding);
    releaseFirstFrame();
    EXPECT_EQ(binding->allows, 1);
}

TEST_F(FirstFrameTest, HoldingAnotherBindingReleasesTheFirst)
{
    auto first = std::make_shared<FakeFrameBinding>();
    auto second = std::make_shared<FakeFrameBinding>();
    holdFirstFrame(first);
    holdFirstFrame(second);
    // held() compares the counts: the first binding now has one deferral and one allowance, the
    // second a deferral only.
    EXPECT_FALSE(first->held());
    EXPECT_TRUE(second->held());
    releaseFirstFrame();
    EXPECT_FALSE(second->held());
}

class AppStartupTest : public FirstFrameTest {};

TEST_F(AppStartupTest, TheBuiltInDeploymentStartsEveryServiceInOrderBeforeTheViewTree)
{
    auto host = std::make_shared<FakeStartupHost>();
    test::runTask(appStartup(host));

    // Each fake records its call before it waits at its gate, so for the three services the list
    // shows the order of starting, not of finishing.
    EXPECT_EQ(host->calls, (QStringList{"uiBinding", "windowManager", "errorHooks", "preferencesStore",
                                        "preferencesCache", "crashReporting", "analytics", "animationRuntime",
                                        "viewTree"}));
    // The first frame stays held: the start-up gate releases it, not the start-up.
    EXPECT_TRUE(host->binding->held());
    EXPECT_EQ(host->binding->defers, 1);
    ASSERT_TRUE(host->installedCache);

    const DeploymentConfig &builtIn = AppConstants::production();
    ASSERT_TRUE(host->crashOptions);
    EXPECT_EQ(host->crashOptions->dsn, builtIn.sentryDsn());
    EXPECT_EQ(host->crashOptions->environment, QStringLiteral("prod"));
    ASSERT_TRUE(host->analyticsConfig);
    EXPECT_EQ(host->analyticsConfig->apiKey, builtIn.postHogApiKey());
    EXPECT_EQ(host->analyticsConfig->host, builtIn.postHogHost());
    EXPECT_TRUE(host->analyticsConfig->optOut);
    EXPECT_FALSE(host->analyticsConfig->debug);
    EXPECT_FALSE(host->analyticsConfig->captureApplicationLifecycleEvents);
}

TEST_F(AppStartupTest, OnPremiseStartsNeitherCrashReportingNorAnalyticsButTheAnimationRuntime)
{
    // The stored server values alone turn this into an on-premise start; the host is otherwise the
    // same.
    auto host = std::make_shared<FakeStartupHost>(fakes::onPremisePreferences());
    test::runTask(appStartup(host));

    EXPECT_FALSE(host->calls.contains(QStringLiteral("crashReporting")));
    EXPECT_FALSE(host->calls.contains(QStringLiteral("analytics")));
    EXPECT_TRUE(host->calls.contains(QStringLiteral("animationRuntime")));
    EXPECT_EQ(host->calls.last(), QStringLiteral("viewTree"));
}

TEST_F(AppStartupTest, TheThreeServicesRunTogetherAndTheViewTreeWaitsForAll)
{
    auto host = std::make_shared<FakeStartupHost>();
    // QCoro tasks start running when called, so the gates have to be closed before appStartup().
    host->crashGate.close();
    host->analyticsGate.close();
    host->animationGate.close();
    auto startup = appStartup(host);
    fakes::settle();
    // All three were started before any of them finished.
    EXPECT_EQ(host->crashGate.waiting(), 1);
    EXPECT_EQ(host->analyticsGate.waiting(), 1);
    EXPECT_EQ(host->animationGate.waiting(), 1);

    host->animationGate.open();
    host->crashGate.open();
    fakes::settle();
    // Two of the three are through; analytics still waits at its gate and keeps the view tree
    // back.
    EXPECT_FALSE(host->calls.contains(QStringLiteral("viewTree")));
    host->analyticsGate.open();
    test::runTask(std::move(startup));
    EXPECT_EQ(host->calls.last(), QStringLiteral("viewTree"));
}

TEST_F(AppStartupTest, AFailingOptionalServiceIsLoggedAndTheStartUpGoesOn)
{
    struct Case {
        const char *service;
        // Points at the host's member that makes this service fail, so one loop body serves all
        // three cases.
        std::exception_ptr FakeStartupHost::*error;
        QString logged;
    };
    const std::vector<Case> cases{
        {"crashReporting", &FakeStartupHost::crashError, "Crash reporting could not be started; the client runs without it"},
        {"analytics", &FakeStartupHost::analyticsError, "Analytics could not be started; the client runs without it"},
        {"animationRuntime", &FakeStartupHost::animationError,
         "The animation runtime could not be initialised; the client runs without it"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.service);
        auto host = std::make_shared<FakeStartupHost>();
        (*host).*(c.error) = std::make_exception_ptr(std::runtime_error("service unavailable"));
        // Lives for one case only, so the count of 1 below is not raised by records of an earlier
        // case.
        LogCapture log;
        test::runTask(appStartup(host));

        EXPECT_EQ(host->calls.last(), QStringLiteral("viewTree"));
        const std::vector<LogRecord> failures = log.withMessage(c.logged);
        ASSERT_EQ(failures.size(), 1u) << log.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(failures.front().level, LogLevel::Error);
        ASSERT_TRUE(failures.front().error);
        EXPECT_TRUE(failures.front().error->message().contains(QStringLiteral("service unavailable")));
    }
}

TEST_F(AppStartupTest, AnUnreadablePreferencesStoreEndsTheStartUpAsAnUncaughtError)
{
    auto host = std::make_shared<FakeStartupHost>();
    host->store->failReads(true);
    LogCapture log;
    // Nothing is awaited here; the logged record is the sign that the start-up has ended.
    runAppStartup(host);
    ASSERT_TRUE(test::waitUntil([&] { return !log.withMessage(QStringLiteral("Uncaught error")).empty(); }));

    EXPECT_EQ(log.withMessage(QStringLiteral("Uncaught error")).front().level, LogLevel::Fatal);
    EXPECT_FALSE(host->calls.contains(QStringLiteral("viewTree")));
    // The store is read before the services start, so its failure leaves them unstarted. The frame
    // stays held as well, until TearDown() releases it.
    EXPECT_FALSE(host->calls.contains(QStringLiteral("crashReporting")));
    EXPECT_TRUE(host->binding->held());
}

}  // namespace
}  // namespace dorvo::shell
