/*
 * Runs the updater plugin through its method channel against a local feed and checks the status it
 * answers, what it shows the user, and which requests it makes. A fake presenter takes the place
 * of the real display and writes each message to a log shared with the test. Most checks first set
 * the feed address and then run in the background or the foreground, which decides whether
 * anything other than an update is shown. The scheduled check starts from a timer instead, so that
 * test waits for the log to fill.
 */
#include <dorvo/engine/method_channel.h>
#include <dorvo/plugins/auto_updater_plugin.h>
#include <dorvo/test/run_task.h>
#include <dorvo/test/service_backends.h>

#include <gtest/gtest.h>

#include <QTest>

namespace dorvo::plugins {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;

/// Records what the checker would show.
class FakePresenter final : public UpdatePresenter {
public:
    // Kept apart from the presenter because the plugin takes ownership of the presenter. Shared
    // ownership of the log lets the test go on reading it.
    struct Log {
        QStringList shown;  // "update <version>", "up-to-date <version>", "error <message>"
    };
    explicit FakePresenter(std::shared_ptr<Log> log) : m_log(std::move(log)) {}
    void showUpdateAvailable(const AppcastItem &item, const QString &currentVersion) override
    {
        m_log->shown.append(QStringLiteral("update %1 over %2").arg(item.displayVersion(), currentVersion));
    }
    void showUpToDate(const QString &currentVersion) override
    {
        m_log->shown.append(QStringLiteral("up-to-date ") + currentVersion);
    }
    void showError(const QString &message) override { m_log->shown.append(QStringLiteral("error ") + message); }

private:
    std::shared_ptr<Log> m_log;
};

class UpdateCheckerTest : public ::testing::Test {
protected:
    UpdateCheckerTest() { engine::BinaryMessenger::link(m_app, m_native); }

    MethodResponse call(const QString &method, EncodableValue arguments = {})
    {
        return test::runTask(engine::MethodChannel(&m_app, AutoUpdaterPlugin::channelName).call(method, arguments));
    }

    // Sets the stand-in feed as the feed and checks once; the answer's status.
    QString check(bool inBackground)
    {
        // EXPECT is used since ASSERT macros need a function that returns void, and this one
        // returns a string. The address is set anew on each check, so check cannot serve tests
        // that need an empty or refused feed.
        EXPECT_TRUE(call("setFeedURL", EncodableMap{{"feedURL", m_services.appcastUrl().toString()}}).isSuccess());
        const MethodResponse answer = call("checkForUpdates", EncodableMap{{"inBackground", inBackground}});
        const auto *map = answer.result.getIf<EncodableMap>();
        // An answer that holds no map becomes a text that matches none of the expected statuses,
        // so the comparison fails and no null pointer is followed.
        if (!map)
            return QStringLiteral("no answer");
        return *map->find(EncodableValue("status"))->getIf<QString>();
    }

    // Each pair is build then version, as in 60 and 1.5.0. Only the backend's answer changes; the
    // plugin still has to be given the feed address.
    void serveFeed(std::vector<std::pair<std::string, std::string>> versions)
    {
        m_services.setAppcastAnswer(200, test::ServiceBackends::appcastDocument(versions));
    }

    test::TestBackend m_backend;
    test::ServiceBackends m_services{m_backend};
    engine::BinaryMessenger m_app;
    engine::BinaryMessenger m_native;
    // Must stand before m_plugin, whose presenter receives a copy of this pointer when it is
    // built.
    std::shared_ptr<FakePresenter::Log> m_log = std::make_shared<FakePresenter::Log>();
    // The running release is 1.4.0 build 57 in all tests here, so a feed with 1.5.0 holds an
    // update and one ending at 1.4.0 build 57 does not.
    AutoUpdaterPlugin m_plugin{&m_native, std::make_unique<FakePresenter>(m_log), QStringLiteral("1.4.0"),
                               QStringLiteral("57")};
};

TEST_F(UpdateCheckerTest, UpdateIsShownInBothModes)
{
    serveFeed({{"57", "1.4.0"}, {"60", "1.5.0"}});
    EXPECT_EQ(check(true), QStringLiteral("updateAvailable"));
    EXPECT_EQ(check(false), QStringLiteral("updateAvailable"));
    // The same update is shown twice: having shown it once does not silence the next check.
    EXPECT_EQ(m_log->shown, (QStringList{QStringLiteral("update 1.5.0 over 1.4.0"), QStringLiteral("update 1.5.0 over 1.4.0")}));
    // One request per check, so the second does not reuse the first one's feed.
    ASSERT_EQ(m_backend.requests().size(), 2u);
    EXPECT_EQ(m_backend.requests()[0].path, test::ServiceBackends::appcastPath);
}

TEST_F(UpdateCheckerTest, UpToDateIsSaidOnlyInTheForeground)
{
    // The feed holds the running release itself and an older one, so neither counts as an update.
    serveFeed({{"57", "1.4.0"}, {"50", "1.3.0"}});
    EXPECT_EQ(check(true), QStringLiteral("upToDate"));
    EXPECT_TRUE(m_log->shown.isEmpty());
    EXPECT_EQ(check(false), QStringLiteral("upToDate"));
    EXPECT_EQ(m_log->shown, QStringList{QStringLiteral("up-to-date 1.4.0")});
}

TEST_F(UpdateCheckerTest, FeedErrorsAreSaidOnlyInTheForeground)
{
    struct Case {
        int status;
        std::string body;
        const char *errorPart;
    };
    // One row for each stage that can fail: the HTTP status, the XML, the document type and the
    // list of releases. The parser reports no error for a feed without items, so the last message
    // has to come from the check itself.
    const Case cases[] = {
        {404, "not found", "404"},
        {200, "<rss><channel><item>", "not valid XML"},
        {200, "<html>maintenance</html>", "not an RSS document"},
        {200, "<rss version=\"2.0\"><channel><title>x</title></channel></rss>", "no releases"},
    };
    for (const Case &c : cases) {
        // The log lives as long as the fixture, so the foreground message of the previous row must
        // go before the silent background check is judged.
        m_log->shown.clear();
        m_services.setAppcastAnswer(c.status, c.body);
        EXPECT_EQ(check(true), QStringLiteral("failed")) << c.errorPart;
        EXPECT_TRUE(m_log->shown.isEmpty()) << c.errorPart;
        EXPECT_EQ(check(false), QStringLiteral("failed")) << c.errorPart;
        ASSERT_EQ(m_log->shown.size(), 1) << c.errorPart;
        EXPECT_TRUE(m_log->shown[0].startsWith(QStringLiteral("error ")));
        EXPECT_TRUE(m_log->shown[0].contains(QString::fromUtf8(c.errorPart))) << m_log->shown[0].toStdString();
    }
}

TEST_F(UpdateCheckerTest, EmptyFeedMeansNoCheck)
{
    // An update is ready on the backend, so a check that ignored the empty address and still
    // fetched would show up as a request.
    serveFeed({{"60", "1.5.0"}});
    ASSERT_TRUE(call("setFeedURL", EncodableMap{{"feedURL", ""}}).isSuccess());
    for (bool background : {true, false}) {
        const MethodResponse answer = call("checkForUpdates", EncodableMap{{"inBackground", background}});
        // An empty address has its own status, disabled, in both modes. It is a successful answer
        // and not an error.
        EXPECT_EQ(answer.result, EncodableValue(EncodableMap{{"status", "disabled"}}));
    }
    // A feed that is not http(s) is never fetched either.
    ASSERT_TRUE(call("setFeedURL", EncodableMap{{"feedURL", "file:///etc/passwd"}}).isSuccess());
    // Without arguments the check runs in the foreground. Refusing the address still gives a
    // successful response, so the refusal shows in the log and not as a channel error.
    EXPECT_TRUE(call("checkForUpdates").isSuccess());
    QTest::qWait(50);
    EXPECT_TRUE(m_backend.requests().empty());
    EXPECT_EQ(m_log->shown.size(), 1);  // the foreground check says why
}

TEST_F(UpdateCheckerTest, ScheduleRunsBackgroundChecks)
{
    // The feed must hold an update: scheduled checks run in the background, where being up to date
    // shows nothing, and the wait below would then time out.
    serveFeed({{"60", "1.5.0"}});
    ASSERT_TRUE(call("setFeedURL", EncodableMap{{"feedURL", m_services.appcastUrl().toString()}}).isSuccess());
    ASSERT_TRUE(call("setScheduledCheckInterval", EncodableMap{{"interval", 3600}}).isSuccess());
    EXPECT_TRUE(m_plugin.checker().scheduleTimer().isActive());
    // The interval arrives in seconds and the timer counts milliseconds, so 3600 becomes 3600000.
    EXPECT_EQ(m_plugin.checker().scheduleTimer().interval(), 3600 * 1000);
    EXPECT_TRUE(m_backend.requests().empty());  // setting the schedule does not check at once

    // One second replaces the hour, short enough for the timer to fire within the four-second
    // wait. More than one check may run by then, hence the test for at least one message.
    ASSERT_TRUE(call("setScheduledCheckInterval", EncodableMap{{"interval", 1}}).isSuccess());
    ASSERT_TRUE(test::waitUntil([&] { return m_log->shown.size() >= 1; }, std::chrono::seconds(4)));
    EXPECT_EQ(m_log->shown[0], QStringLiteral("update 1.5.0 over 1.4.0"));

    // Zero turns the schedule off and is a valid value, while a text in place of a number is
    // answered with an error.
    ASSERT_TRUE(call("setScheduledCheckInterval", EncodableMap{{"interval", 0}}).isSuccess());
    EXPECT_FALSE(m_plugin.checker().scheduleTimer().isActive());
    EXPECT_TRUE(call("setScheduledCheckInterval", EncodableMap{{"interval", "soon"}}).isError());
}

TEST_F(UpdateCheckerTest, RefusesToOpenLinksThatAreNotWebPages)
{
    // Calls the opening function directly, without the channel. False means the link was refused,
    // and an empty link is refused too.
    for (const char *link : {"file:///usr/bin/xterm", "javascript:alert(1)", "smb://host/share", ""})
        EXPECT_FALSE(openDownloadPage(QUrl(QString::fromUtf8(link)))) << link;
}

TEST_F(UpdateCheckerTest, UnknownMethodIsNotImplemented)
{
    // An unknown name gets its own kind of response, separate from the error used for bad
    // arguments.
    EXPECT_TRUE(call("downloadAndInstall").isNotImplemented());
}

}  // namespace
}  // namespace dorvo::plugins
