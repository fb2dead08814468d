/*
 * Checks how menu calls cross a linked pair of messengers and come back as success, error or not
 * implemented. The fixture gives the QML engine services built on the app end and a fake updater,
 * createHost() makes the QML object that answers, and callFromMenu() sends a call from the runner
 * end and waits for the response. The fake's list of calls then shows what was asked of the
 * updater and in which order. The last test needs no channel and runs the start-up checks
 * directly.
 */
#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/shell/desktop/engine_services.h>
#include <dorvo/shell/desktop/menu_bar.h>
#include <dorvo/shell/services/auto_updater_client.h>
#include <dorvo/shell/services/service_fakes.h>
#include <dorvo/test/run_task.h>

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "app_modules.h"

namespace dorvo::shell {
namespace {

using engine::MethodResponse;

// An updater whose feed call fails, as when the plugin is missing.
class FailingUpdater final : public AutoUpdaterClient {
public:
    QCoro::Task<void> setFeedUrl(QString) override
    {
        throw std::runtime_error("no updater");
        // Control never gets here, but the co_return makes the function a coroutine. The exception
        // is therefore kept in the task and surfaces where the task is awaited, not at the call
        // itself.
        co_return;
    }
    QCoro::Task<UpdateCheckResult> checkForUpdates(bool) override { co_return UpdateCheckResult{}; }
    QCoro::Task<void> setScheduledCheckInterval(int) override { co_return; }
};

// Runner's end and App's end of the engine's channels, and App's QML engine with its services.
class MenuBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        dorvo::app::importQmlModules();
        engine::BinaryMessenger::link(runner, app);
        qml.addImportPath(QStringLiteral("qrc:/"));
        updater = std::make_shared<FakeAutoUpdaterClient>();
        // The services must be installed before createHost(), since the host is created in this
        // engine. The test keeps its own share of the updater so it can read the recorded calls
        // later.
        EngineServices::install(qml, std::make_unique<EngineServices>(&app, updater));
    }

    std::unique_ptr<QObject> createHost()
    {
        QQmlComponent component(&qml);
        component.setData("import Dorvo.Shell.Desktop\nMenuBarChannelHost { }\n", QUrl());
        std::unique_ptr<QObject> host(component.create());
        // ASSERT_TRUE returns without a value and cannot be used in a function that returns one. A
        // failed creation is thus only recorded here, and the callers stop with their own
        // ASSERT_TRUE on the host.
        EXPECT_TRUE(host) << component.errorString().toStdString();
        return host;
    }

    MethodResponse callFromMenu(const QString &method)
    {
        // The temporary channel lives until the end of the full expression, so it is still there
        // while runTask() waits for the answer.
        return test::runTask(engine::MethodChannel(&runner, QString::fromLatin1(kMenuBarChannel)).call(method));
    }

    // Members are destroyed in reverse order, so the engine goes before the two messengers. Keep
    // them declared above it, because the services installed for the engine were given the address
    // of `app`.
    engine::BinaryMessenger runner;
    engine::BinaryMessenger app;
    QQmlEngine qml;
    std::shared_ptr<FakeAutoUpdaterClient> updater;
};

TEST_F(MenuBarFixture, EveryCheckForUpdatesSetsTheFeedThenChecksInTheForeground)
{
    const std::unique_ptr<QObject> host = createHost();
    ASSERT_TRUE(host);
    for (int i = 0; i < 3; ++i) {
        const MethodResponse response = callFromMenu(QStringLiteral("checkForUpdates"));
        EXPECT_EQ(response.kind, MethodResponse::Kind::Success);
        EXPECT_TRUE(response.result.isNull());
    }
    const QString feed = QStringLiteral("setFeedUrl ") + defaultUpdateFeedUrl();
    const QString check = QStringLiteral("check foreground");
    // Three calls must leave six entries in strict alternation: the feed is set again before each
    // check, not just the first time.
    EXPECT_EQ(updater->calls, (QStringList{feed, check, feed, check, feed, check}));
}

TEST_F(MenuBarFixture, OtherMethodsAreNotImplementedWithTheirName)
{
    const std::unique_ptr<QObject> host = createHost();
    ASSERT_TRUE(host);
    // The second name differs from the supported one only in case, so the match has to be exact.
    // For the empty name the expected message is the bare prefix with its trailing space.
    for (const QString &method : {QStringLiteral("openPreferences"), QStringLiteral("checkforupdates"), QString()}) {
        const MethodResponse response = callFromMenu(method);
        EXPECT_EQ(response.kind, MethodResponse::Kind::NotImplemented) << method.toStdString();
        EXPECT_EQ(response.message, QStringLiteral("Unsupported macOS menu action: ") + method);
    }
    EXPECT_TRUE(updater->calls.isEmpty());
}

TEST_F(MenuBarFixture, WithoutAMountedHostCallsAreNotImplementedAndDoNothing)
{
    EXPECT_EQ(callFromMenu(QStringLiteral("checkForUpdates")).kind, MethodResponse::Kind::NotImplemented);
    {
        const std::unique_ptr<QObject> host = createHost();
        ASSERT_TRUE(host);
        // The host answers only as long as it exists; the end of this block destroys it, and the
        // same call is unanswered again.
        EXPECT_EQ(callFromMenu(QStringLiteral("checkForUpdates")).kind, MethodResponse::Kind::Success);
    }
    EXPECT_EQ(callFromMenu(QStringLiteral("checkForUpdates")).kind, MethodResponse::Kind::NotImplemented);
    // The two entries are the feed and the check of the one answered call. The calls before and
    // after it added nothing.
    EXPECT_EQ(updater->calls.size(), 2);
}

TEST_F(MenuBarFixture, AFailedCheckGoesBackAsAnErrorAnswer)
{
    // This takes the place of the services from SetUp, and must happen before the host is created
    // so that the host works with the failing updater.
    EngineServices::install(qml, std::make_unique<EngineServices>(&app, std::make_shared<FailingUpdater>()));
    const std::unique_ptr<QObject> host = createHost();
    ASSERT_TRUE(host);
    const MethodResponse response = callFromMenu(QStringLiteral("checkForUpdates"));
    EXPECT_EQ(response.kind, MethodResponse::Kind::Error);
    // The exception's what() text travels back unchanged as the message of the error.
    EXPECT_EQ(response.message, QStringLiteral("no updater"));
}

TEST(UpdateChecksTest, StartUpSetsTheFeedChecksInTheBackgroundAndSchedulesHourlyChecks)
{
    const auto updater = std::make_shared<FakeAutoUpdaterClient>();
    test::runTask(startBackgroundUpdateChecks(updater));
    // Unlike a check from the menu, the one at start-up runs in the background. The interval is in
    // seconds, 3600 for one hour, and is set after the first check.
    EXPECT_EQ(updater->calls, (QStringList{QStringLiteral("setFeedUrl ") + defaultUpdateFeedUrl(),
                                           QStringLiteral("check background"), QStringLiteral("interval 3600")}));
}

}  // namespace
}  // namespace dorvo::shell
