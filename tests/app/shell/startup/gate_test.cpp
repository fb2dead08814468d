/*
 * Tests the gate that keeps the app and the first frame back until start-up is far enough.
 * GateFixture can hold the session restore, the user agent and the connectivity check; the tests
 * open these one by one and watch the gate's state, the built app and the fake frame binding. The
 * critical group has to end, even by failing, and the dependencies have to settle before the gate
 * opens, and the background group follows the critical one. Log messages and provider existence
 * serve as evidence of which steps have run. The last test runs the critical group without any
 * QML.
 */
#include "gate_fixture.h"

#include <dorvo/knowledge/supported_file_types.h>
#include <dorvo/shell/startup/startup_gate.h>

#include <stdexcept>

namespace dorvo::shell {
namespace {

using fakes::LogCapture;
using test_startup::GateFixture;
using test_startup::GateStart;
using test_startup::kGateWithStandIn;

// Logged by the last critical step, so the tests use it as a marker: it is absent while the
// session restore is held and when the session cannot be built.
const QString kSkippingVersionCheck = QStringLiteral("Skipping version check: Platform is not iOS or Android.");

TEST(StartupGate, OpensOnlyOnceTheCriticalStartUpHasFinishedAndTheDependenciesAreKnown)
{
    // Each order in which the three can finish: the gate opens with the last of them.
    struct Case {
        const char *name;
        std::vector<int> order;  // 0 session restore, 1 user agent, 2 connectivity
    };
    // Three orders, with a different input last in each. In "user agent last", {0, 2, 1} opens the
    // session, then connectivity, then the package information.
    for (const Case &c : {Case{"session last", {1, 2, 0}}, Case{"user agent last", {0, 2, 1}},
                          Case{"connectivity last", {0, 1, 2}}}) {
        SCOPED_TRACE(c.name);
        // A new fixture for each order, with all three inputs held from the start.
        GateFixture f({.holdRestore = true, .holdUserAgent = true, .holdConnectivity = true});
        f.load(kGateWithStandIn);
        for (std::size_t step = 0; step < c.order.size(); ++step) {
            // Checked before each opening, so the gate is seen closed with none, one and two of
            // the three finished.
            EXPECT_FALSE(f.ready());
            EXPECT_TRUE(f.binding->held());
            EXPECT_EQ(f.appItem(), nullptr);
            switch (c.order[step]) {
            case 0: f.finishRestore(); break;
            case 1: f.platform->packageGate.open(); break;
            case 2: f.platform->connectivityGate.open(); break;
            }
            fakes::settle();
        }
        ASSERT_TRUE(test::waitUntil([&] { return f.ready(); }));
        EXPECT_TRUE(f.dependenciesReady());
        EXPECT_TRUE(f.criticalDone());
        ASSERT_NE(f.appItem(), nullptr);
        EXPECT_EQ(f.appItem()->objectName(), QStringLiteral("standInApp"));
        EXPECT_FALSE(f.binding->held());
        EXPECT_TRUE(f.warnings->isEmpty()) << f.warnings->join(QLatin1Char('\n')).toStdString();
    }
}

TEST(StartupGate, TheFirstFrameIsReleasedOnceTogetherWithTheApp)
{
    GateFixture f({.holdRestore = true});
    // Recorded inside the release itself; looking at the app afterwards could not show that it was
    // built by then.
    bool appBuiltAtRelease = false;
    f.binding->onAllow = [&] { appBuiltAtRelease = f.appItem() != nullptr; };
    f.load(kGateWithStandIn);
    EXPECT_EQ(f.binding->allows, 0);

    f.finishRestore();
    ASSERT_TRUE(test::waitUntil([&] { return f.ready(); }));
    EXPECT_EQ(f.binding->allows, 1);
    EXPECT_TRUE(appBuiltAtRelease);

    // Later changes of what the gate watches neither close it nor release anything again.
    f.container->invalidate(userAgentProvider);
    // Invalidated providers are computed anew, which could take the dependencies out of their
    // ready state; the gate has to stay open all the same.
    f.container->invalidate(connectivityProvider);
    fakes::settle();
    EXPECT_TRUE(f.ready());
    EXPECT_NE(f.appItem(), nullptr);
    EXPECT_EQ(f.binding->allows, 1);
}

TEST(StartupGate, ASlowSessionRestoreKeepsTheGateClosedWithoutATimeOut)
{
    GateFixture f({.holdRestore = true});
    f.load(kGateWithStandIn);
    // Expected to run its full 1.5 seconds. The checks below show that only the critical group is
    // still missing.
    EXPECT_FALSE(test::waitUntil([&] { return f.ready(); }, std::chrono::milliseconds(1500)));
    EXPECT_TRUE(f.dependenciesReady());
    EXPECT_FALSE(f.criticalDone());
    EXPECT_TRUE(f.binding->held());

    f.finishRestore();
    EXPECT_TRUE(test::waitUntil([&] { return f.ready(); }));
}

TEST(StartupGate, AFailedUserAgentDoesNotKeepTheGateClosed)
{
    GateFixture f({.userAgentFails = true});
    f.load(kGateWithStandIn);
    ASSERT_TRUE(test::waitUntil([&] { return f.ready(); }));
    // Confirms that the user agent really ended in an error: a failed dependency counts as
    // settled, only a pending one holds the gate.
    EXPECT_TRUE(f.container->read(userAgentProvider).hasError());
    EXPECT_FALSE(f.binding->held());
}

// The reverse of the slow session: the critical group is done, and the unanswered check alone
// holds the gate.
TEST(StartupGate, AConnectivityThatNeverAnswersKeepsTheGateClosed)
{
    GateFixture f({.holdConnectivity = true});
    f.load(kGateWithStandIn);
    EXPECT_FALSE(test::waitUntil([&] { return f.ready(); }, std::chrono::milliseconds(500)));
    EXPECT_TRUE(f.criticalDone());
    EXPECT_FALSE(f.dependenciesReady());
}

TEST(StartupGate, AFailedCriticalStartUpIsLoggedAndOpensTheGateAllTheSame)
{
    // The factory throws when the session is first built, so the failure arises inside the
    // critical group. The fixture appends this override after its own for the same provider setup.
    const state::Override brokenSession =
        authProvider.overrideWith([](state::Ref) -> std::unique_ptr<AuthNotifier> {
            throw std::runtime_error("the session cannot be built");
        });
    GateFixture f({}, {brokenSession});
    LogCapture log;
    f.load(kGateWithStandIn);
    ASSERT_TRUE(test::waitUntil([&] { return f.ready(); }));

    const std::vector<LogRecord> failures = log.withMessage(QStringLiteral("Critical startup failed"));
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures.front().level, LogLevel::Error);
    ASSERT_TRUE(failures.front().error);
    EXPECT_TRUE(failures.front().error->message().contains(QStringLiteral("the session cannot be built")));
    // The failure ended the critical group before its last step, although the gate opened.
    EXPECT_TRUE(log.withMessage(kSkippingVersionCheck).empty());
}

TEST(StartupGate, TheBackgroundGroupRunsOnlyAfterTheCriticalOne)
{
    GateFixture f({.holdRestore = true});
    LogCapture log;
    // What the background group had done when the critical one logged its last step.
    int reloadsAtCriticalEnd = -1;
    // The placeholder, like the -1 above, makes the later checks fail if the listener never ran;
    // an empty list would pass unnoticed.
    QStringList updaterCallsAtCriticalEnd{QStringLiteral("-")};
    const int listener = appLogger().addListener([&](const LogRecord &record) {
        if (record.message == kSkippingVersionCheck) {
            reloadsAtCriticalEnd = f.analytics->reloads;
            updaterCallsAtCriticalEnd = f.updater->calls;
        }
    });
    f.load(kGateWithStandIn);
    fakes::settle();
    EXPECT_EQ(f.analytics->reloads, 0);
    EXPECT_TRUE(f.updater->calls.isEmpty());
    // A provider exists in the container only once something has used it. The background group
    // reaches this one after its updater steps, so it marks the end of that group.
    EXPECT_FALSE(f.container->exists(knowledge::supportedFileTypesProvider));

    f.finishRestore();
    ASSERT_TRUE(test::waitUntil([&] { return f.container->exists(knowledge::supportedFileTypesProvider); }));
    // The listener refers to local variables and has to be gone before they are.
    appLogger().removeListener(listener);
    EXPECT_EQ(reloadsAtCriticalEnd, 0);
    EXPECT_TRUE(updaterCallsAtCriticalEnd.isEmpty());
    EXPECT_EQ(f.analytics->reloads, 1);
    EXPECT_EQ(f.updater->calls, (QStringList{QStringLiteral("setFeedUrl ") + defaultUpdateFeedUrl(),
                                            QStringLiteral("check background"), QStringLiteral("interval 3600")}));
    // The downloads service was started at the gate's first build and restored its tasks.
    EXPECT_TRUE(f.transfers->started);
    EXPECT_TRUE(log.withMessage(QStringLiteral("Non-blocking startup tasks failed")).empty());
}

// An updater whose feed cannot be set.
class BrokenUpdater final : public AutoUpdaterClient {
public:
    QCoro::Task<void> setFeedUrl(QString) override
    {
        // The co_return that is never reached still makes this function a coroutine, so the
        // exception is kept in the task and appears where it is awaited, not at the call.
        throw std::runtime_error("the updater is gone");
        co_return;
    }
    QCoro::Task<UpdateCheckResult> checkForUpdates(bool) override
    {
        ++checks;
        co_return UpdateCheckResult{};
    }
    QCoro::Task<void> setScheduledCheckInterval(int) override
    {
        ++intervals;
        co_return;
    }
    // Both counters staying at zero shows that no updater step ran after the failed one.
    int checks = 0;
    int intervals = 0;
};

TEST(StartupGate, AFailingBackgroundStepIsOnlyLoggedAndSkipsTheRest)
{
    GateFixture f({});
    auto broken = std::make_shared<BrokenUpdater>();
    // Replaces the services the fixture installed; it has to happen before load() builds the gate.
    EngineServices::install(f.engine, std::make_unique<EngineServices>(nullptr, broken));
    LogCapture log;
    f.load(kGateWithStandIn);
    ASSERT_TRUE(test::waitUntil([&] { return !log.withMessage(QStringLiteral("Non-blocking startup tasks failed")).empty(); }));

    const LogRecord failure = log.withMessage(QStringLiteral("Non-blocking startup tasks failed")).front();
    EXPECT_EQ(failure.level, LogLevel::Error);
    ASSERT_TRUE(failure.error);
    EXPECT_TRUE(failure.error->message().contains(QStringLiteral("the updater is gone")));
    EXPECT_EQ(broken->checks, 0);
    EXPECT_EQ(broken->intervals, 0);
    // Gives any remaining background step time to run before its absence is checked.
    fakes::settle();
    EXPECT_FALSE(f.container->exists(knowledge::supportedFileTypesProvider));
    // Nothing of it reaches the user: the app is shown as usual.
    EXPECT_TRUE(f.ready());
    EXPECT_FALSE(f.binding->held());
}

TEST(RunCriticalStartup, LoadsTheRemoteConfigurationAndWaitsForTheSession)
{
    GateFixture f({.holdRestore = true});
    LogCapture log;
    // Started without the gate and kept unfinished, so the test can look at the state while the
    // session restore is held.
    auto critical = runCriticalStartup(f.container.get());
    fakes::settle();
    // The remote configuration was read before the wait for the session.
    EXPECT_EQ(f.analytics->asked, (QStringList{QStringLiteral("url-config"), QStringLiteral("mail-config")}));
    EXPECT_TRUE(log.withMessage(kSkippingVersionCheck).empty());

    // Needs the fake user manager, which exists by now because the critical start-up has already
    // built the session and is waiting for it.
    f.finishRestore();
    // Runs the event loop until the task ends and would pass on an exception from it.
    test::runTask(std::move(critical));
    const std::vector<LogRecord> skipped = log.withMessage(kSkippingVersionCheck);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped.front().level, LogLevel::Info);
}

}  // namespace
}  // namespace dorvo::shell
