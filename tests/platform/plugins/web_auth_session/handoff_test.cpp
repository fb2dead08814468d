/*
 * Checks how a second launch passes its URL to the client that is already running, from the bytes
 * on the socket up to the real executable. exchange() plays a raw peer, SingleInstance objects
 * play the listener and the client, and what arrived is read from a spy on urlReceived. A listener
 * has to be listening before a peer connects to it. The socket names lie in the fixture's
 * temporary directory, so a client the developer has open is not involved.
 */
#include "../plugin_test_printers.h"

#include "single_instance.h"

#include <dorvo/plugins/url_inbox.h>
#include <dorvo/test/run_task.h>

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dorvo {
namespace {

using runner::SingleInstance;

// What a peer on the socket gets back for the bytes it sends, and which URLs the listener took.
struct Exchange {
    // Collects each read until the disconnect, because one reply may arrive in several pieces.
    QByteArray reply;
    bool disconnected = false;
};

Exchange exchange(const QString &serverName, const QByteArray &bytes)
{
    QLocalSocket socket;
    Exchange result;
    QObject::connect(&socket, &QLocalSocket::readyRead, [&] { result.reply += socket.readAll(); });
    QObject::connect(&socket, &QLocalSocket::disconnected, [&] { result.disconnected = true; });
    socket.connectToServer(serverName);
    socket.write(bytes);
    // Waits for the disconnect and not for the first bytes, so a reply in pieces is complete. If
    // eight seconds pass first, disconnected stays false and the caller can tell.
    test::waitUntil([&] { return result.disconnected; }, std::chrono::seconds(8));
    return result;
}

class HandoffTest : public ::testing::Test {
protected:
    QTemporaryDir runtime;
    // Built from runtime, so it has to be declared after it.
    QString serverName = runtime.filePath("dorvo-test");
};

TEST_F(HandoffTest, TheListenerTakesOnlyTheClientsUrlsWithinTheLimit)
{
    SingleInstance instance(serverName);
    ASSERT_TRUE(instance.listen());
    QSignalSpy received(&instance, &SingleInstance::urlReceived);
    // Only the user may open the socket.
    EXPECT_EQ(QFile::permissions(instance.fullServerName()) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());

    struct Case {
        const char *name;
        QByteArray bytes;
        QByteArray reply;
    };
    // The 'a's alone exceed the limit by ten, so the URL is too long whether or not the prefix and
    // the line end are counted.
    const QByteArray tooLong = "ai.dorvo.app://x?" + QByteArray(plugins::UrlInbox::kMaxUrlLength + 10, 'a');
    // Replies are compared exactly, line end included. Input over the limit gets no reply, just
    // the disconnect, and the case without a line end shows that the listener doesn't wait for one
    // before it gives up.
    const std::vector<Case> cases = {
        {"redirect", "ai.dorvo.app://oauth2callback?code=1&state=2\n", "ok\n"},
        {"set-up link", "ai.dorvo.app.setup:///setup?deployment=%257B%257D\n", "ok\n"},
        {"web page", "https://example.invalid/\n", "refused\n"},
        {"not a URL", "ai.dorvo.app://exa mple/%zz\n", "refused\n"},
        {"over the limit, no line end", tooLong, ""},
        {"over the limit", tooLong + "\n", ""},
    };
    for (const Case &c : cases) {
        const Exchange result = exchange(serverName, c.bytes);
        EXPECT_EQ(result.reply, c.reply) << c.name;
        EXPECT_TRUE(result.disconnected) << c.name;
    }
    // Two of the six cases are accepted. The assertion stops the test before the indexing below
    // could run past the end.
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0][0].toUrl(), QUrl("ai.dorvo.app://oauth2callback?code=1&state=2"));
    // The %25 has to survive the trip: one decoding on the way would turn %257B into %7B, which is
    // a different URL.
    EXPECT_EQ(received[1][0].toUrl(), QUrl("ai.dorvo.app.setup:///setup?deployment=%257B%257D"));
}

TEST_F(HandoffTest, AStaleSocketIsReplacedButALiveListenerIsKept)
{
    // What a client that died leaves behind: a file at the name with nobody listening.
    {
        QFile stale(serverName);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance first(serverName);
    EXPECT_TRUE(first.listen());

    SingleInstance second(serverName);
    // The second listener fails because the first still answers at the name. The exchange below
    // shows that the failed attempt left the first one's socket working.
    EXPECT_FALSE(second.listen());
    QSignalSpy received(&first, &SingleInstance::urlReceived);
    EXPECT_EQ(exchange(serverName, "ai.dorvo.app://oauth2callback?code=1\n").reply, "ok\n");
    EXPECT_EQ(received.size(), 1);

    SingleInstance nobody(runtime.filePath("nobody-listens"));
    EXPECT_EQ(nobody.handOff(QUrl("ai.dorvo.app://oauth2callback?code=1")), SingleInstance::Handoff::NoInstance);
}

// The real executable, started with a redirect while a client listens (this test stands in for
// it): it hands the URL over and ends with 0, without opening a window.
TEST_F(HandoffTest, ALaunchWithALinkHandsItToTheRunningClientAndEnds)
{
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    // The XDG rules ask for a runtime directory that its owner alone can use.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Set before defaultServerName() is called and before the environment is copied for the
    // launch, so that this process and the launched one arrive at the same socket name.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    SingleInstance running(SingleInstance::defaultServerName());
    ASSERT_TRUE(running.listen());
    EXPECT_TRUE(running.fullServerName().startsWith(runtime.path())) << running.fullServerName().toStdString();
    QSignalSpy received(&running, &SingleInstance::urlReceived);

    const QUrl redirect("ai.dorvo.app://oauth2callback?code=a%2Bb&state=s");
    QProcess launch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    launch.setProcessEnvironment(environment);
    launch.start("bin/dorvo", {redirect.toString(QUrl::FullyEncoded)});
    ASSERT_TRUE(launch.waitForStarted());
    // The listener lives in this process and has to answer while the launched program runs; a
    // blocking waitForFinished() would hold it up.
    EXPECT_TRUE(test::waitUntil([&] { return launch.state() == QProcess::NotRunning; }, std::chrono::seconds(20)));
    EXPECT_EQ(launch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][0].toUrl(), redirect);

    if (launch.state() != QProcess::NotRunning)
        launch.kill();
    qputenv("XDG_RUNTIME_DIR", runtimeBefore);
}

}  // namespace
}  // namespace dorvo
