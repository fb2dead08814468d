/*
 * Runs the app-side clients for secure storage, browser sign-in and incoming links against the
 * real host plugins, over two linked messengers in one process. A call goes from the client
 * through app to native, where the plugin answers it from a fake keychain or a recorded browser
 * opener. Redirects and links enter from the other side, through the URL inbox. Replies need the
 * event loop, so the tests either run a task to its end or wait for a visible effect before they
 * take the next step.
 */
#include "../plugins/plugin_test_printers.h"
#include "../plugins/secure_storage/fake_keychain.h"

#include <dorvo/engine/binary_messenger.h>
#include <dorvo/oidc/host_channels.h>
#include <dorvo/oidc/incoming_links.h>
#include <dorvo/oidc/user_manager.h>
#include <dorvo/plugins/secure_storage_plugin.h>
#include <dorvo/plugins/url_inbox.h>
#include <dorvo/plugins/web_auth_session_plugin.h>
#include <dorvo/test/run_task.h>

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace dorvo {
namespace {

using Outcome = plugins::KeychainBackend::Outcome;

const QUrl kAuthorize(QStringLiteral("https://id.example.invalid/authorize?client_id=c&state=s"));
const QUrl kRedirect(QStringLiteral("ai.dorvo.app://oauth2callback?code=abc&state=s"));
// The braces are percent-encoded twice: "%257B" decodes to "%7B" and only then to "{". A path that
// decoded the link once too often would fail the comparison with this value.
const QUrl kSetupLink(QStringLiteral("ai.dorvo.app.setup:///setup?deployment=%257B%257D"));

// Marks whether the awaiting caller was resumed at all.
QCoro::Task<void> awaitAndMark(QCoro::Task<QUrl> step, std::shared_ptr<bool> resumed)
{
    // Results and exceptions both lead to the mark, so it stays false only if the coroutine was
    // never resumed.
    try {
        co_await std::move(step);
    } catch (...) {
    }
    *resumed = true;
}

// Collects the log lines written while it lives.
class LogCapture {
public:
    // Qt takes a plain function as message handler, so the lines have to live in a static list. It
    // is cleared here because it outlasts each capture. While one is alive, messages are collected
    // and not passed on to the previous handler.
    LogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static inline QStringList s_lines;

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines.append(message); }
    QtMessageHandler m_previous = nullptr;
};

// App's clients on one end of a linked messenger pair, the real plugins on the other.
class ChannelClientsTest : public ::testing::Test {
protected:
    ChannelClientsTest()
    {
        // The plugins sit on native and the clients use app, so the two ends have to be linked
        // before a call can cross.
        engine::BinaryMessenger::link(app, native);
        // The keychain state is shared with the test, which can set delays and failures or read
        // the stored values after the plugin has taken the backend.
        storage = std::make_unique<plugins::SecureStoragePlugin>(&native, std::make_unique<test::FakeKeychain>(keychain));
        // Records the address instead of starting a browser. Returning true tells the plugin that
        // the browser opened; another test returns false to make the step fail.
        webAuth = std::make_unique<plugins::WebAuthSessionPlugin>(&native, &inbox, [this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }
    // This body runs before the members are destroyed, so the installed messenger is withdrawn
    // while app still exists.
    ~ChannelClientsTest() override { oidc::setHostMessenger(nullptr); }

    engine::BinaryMessenger app;
    engine::BinaryMessenger native;
    std::shared_ptr<test::FakeKeychain::State> keychain = std::make_shared<test::FakeKeychain::State>();
    plugins::UrlInbox inbox;
    QList<QUrl> opened;
    // The plugins hold pointers to native and inbox. Declared after both, they are destroyed
    // first.
    std::unique_ptr<plugins::SecureStoragePlugin> storage;
    std::unique_ptr<plugins::WebAuthSessionPlugin> webAuth;
};

TEST_F(ChannelClientsTest, TheSecureStoreKeepsTheOrderOfItsCallsAndReportsFailures)
{
    // Writes are slower than deletes, and reads have no delay at all. If the host ran the calls
    // side by side, a read would overtake the write or delete made before it.
    keychain->delays = {{"write", 20}, {"delete", 10}};
    const std::shared_ptr<oidc::SecureStore> store = oidc::createChannelSecureStore(&app);
    // Started together, awaited last: the host runs them in the order they were made.
    auto written = store->write("oidc", "tokens-1");
    // A QCoro task starts when it is created, so all five calls are under way before the first is
    // awaited. Awaiting the last read first shows that the order of the calls counts, not the
    // order of the waits.
    auto removed = store->remove("oidc");
    auto afterRemove = store->read("oidc");
    auto rewritten = store->write("oidc", "tokens-2");
    auto afterRewrite = store->read("oidc");
    EXPECT_EQ(test::runTask(std::move(afterRewrite)), std::optional<QString>("tokens-2"));
    EXPECT_EQ(test::runTask(std::move(afterRemove)), std::nullopt);
    test::runTask(std::move(written));
    test::runTask(std::move(removed));
    test::runTask(std::move(rewritten));
    // A missing key is not an error: reading it gives no value, and removing it succeeds.
    EXPECT_EQ(test::runTask(store->read("never-written")), std::nullopt);
    test::runTask(store->remove("never-written"));

    keychain->scripted = {Outcome::Failed};
    EXPECT_THROW(test::runTask(store->write("oidc", "x")), std::runtime_error);
    // A host without the plugin fails the call instead of leaving it waiting.
    storage.reset();
    EXPECT_THROW(test::runTask(store->read("oidc")), std::runtime_error);
}

TEST_F(ChannelClientsTest, ABrowserStepWaitsForItsRedirect)
{
    const std::shared_ptr<oidc::BrowserSession> session = oidc::createChannelBrowserSession(&app);
    QSignalSpy waitingChanges(session.get(), &oidc::BrowserSession::waitingChanged);
    EXPECT_FALSE(session->waiting());

    auto step = session->authenticate(kAuthorize, "ai.dorvo.app");
    EXPECT_TRUE(session->waiting());
    // Waits until the host has opened the page, so that the redirect finds a step waiting for it.
    ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.front(), kAuthorize);
    inbox.deliver(kRedirect);
    EXPECT_EQ(test::runTask(std::move(step)), kRedirect);
    EXPECT_FALSE(session->waiting());
    // One change when the step starts and one when it ends.
    EXPECT_EQ(waitingChanges.size(), 2);
}

TEST_F(ChannelClientsTest, CancelEndsTheStepWithTheCancellationErrorAndTheHostStopsWaiting)
{
    const std::shared_ptr<oidc::BrowserSession> session = oidc::createChannelBrowserSession(&app);
    auto step = session->authenticate(kAuthorize, "ai.dorvo.app");
    ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));
    session->cancel();
    // The flag falls as soon as cancel is called, but the error reaches the caller only when the
    // task is run.
    EXPECT_FALSE(session->waiting());
    EXPECT_THROW(test::runTask(std::move(step)), oidc::CancelledError);

    // The host's step ended too: the next step is answered by the next redirect, not an old one.
    auto next = session->authenticate(kAuthorize, "ai.dorvo.app");
    // The list keeps the page of the cancelled step, so the second step is open once it holds two.
    ASSERT_TRUE(test::waitUntil([&] { return opened.size() == 2; }));
    inbox.deliver(kRedirect);
    EXPECT_EQ(test::runTask(std::move(next)), kRedirect);
}

TEST_F(ChannelClientsTest, ASessionThatGoesWhileWaitingResumesNoOneAndTheHostStopsWaiting)
{
    auto session = oidc::createChannelBrowserSession(&app);
    auto resumed = std::make_shared<bool>(false);
    auto caller = awaitAndMark(session->authenticate(kAuthorize, "ai.dorvo.app"), resumed);
    ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));

    LogCapture log;
    session.reset();
    // A condition that is never true just runs the event loop for 30 ms. This first pause lets the
    // host learn that the session is gone; the second gives the redirect time to wrongly resume
    // the caller.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(30));
    inbox.deliver(kRedirect);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(30));
    EXPECT_FALSE(*resumed);
    // The log line is the proof from the host's side that the redirect found no step.
    EXPECT_TRUE(log.s_lines.join('\n').contains("no browser step waits")) << log.s_lines.join('\n').toStdString();
}

TEST_F(ChannelClientsTest, ANewStepOrTheHostEndsTheWaitingOneWithTheCancellationError)
{
    const std::shared_ptr<oidc::BrowserSession> session = oidc::createChannelBrowserSession(&app);
    auto first = session->authenticate(kAuthorize, "ai.dorvo.app");
    auto second = session->authenticate(kAuthorize, "ai.dorvo.app");
    // Replacing a step keeps the session waiting, now for the second one. The redirect below must
    // therefore go to second, as first has already ended.
    EXPECT_TRUE(session->waiting());
    EXPECT_THROW(test::runTask(std::move(first)), oidc::CancelledError);
    inbox.deliver(kRedirect);
    EXPECT_EQ(test::runTask(std::move(second)), kRedirect);

    // The host's own "CANCELED" (another sender replaced the step) is the same error.
    auto third = session->authenticate(kAuthorize, "ai.dorvo.app");
    ASSERT_TRUE(test::waitUntil([&] { return opened.size() == 3; }));
    // Sends the cancel over the channel directly and not through the session, so the session
    // learns of it only from the host's reply.
    engine::MethodChannel(&app, plugins::WebAuthSessionPlugin::kChannel).invokeMethod("cancel");
    EXPECT_THROW(test::runTask(std::move(third)), oidc::CancelledError);
    EXPECT_FALSE(session->waiting());
}

TEST_F(ChannelClientsTest, OtherFailuresOfTheStepAreNotCancellations)
{
    const std::shared_ptr<oidc::BrowserSession> session = oidc::createChannelBrowserSession(&app);
    // The old plugin goes first: its end removes the channel's handler.
    webAuth.reset();
    // The new plugin is built before the assignment destroys the old one. Without the reset above,
    // the old plugin's end would remove the handler that the new one had just registered.
    webAuth = std::make_unique<plugins::WebAuthSessionPlugin>(&native, &inbox, [](const QUrl &) { return false; });
    auto failed = session->authenticate(kAuthorize, "ai.dorvo.app");
    // The cancellation is caught ahead of the general error, so that it is reported as wrong even
    // if it is a kind of runtime_error.
    try {
        test::runTask(std::move(failed));
        ADD_FAILURE() << "the step did not fail";
    } catch (const oidc::CancelledError &) {
        ADD_FAILURE() << "a browser that cannot start is not a cancellation";
    } catch (const std::runtime_error &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("open-failed")) << error.what();
    }
    EXPECT_FALSE(session->waiting());

    webAuth.reset();
    // With no plugin on the host at all, the call must still end with an error, and the session
    // must not be left waiting.
    EXPECT_THROW(test::runTask(session->authenticate(kAuthorize, "ai.dorvo.app")), std::runtime_error);
    EXPECT_FALSE(session->waiting());
}

TEST_F(ChannelClientsTest, LinksHandedBeforeAppListensArriveOnceItDoes)
{
    // Until a host messenger is installed there is no link receiver, and a factory called without
    // a messenger throws.
    EXPECT_EQ(oidc::IncomingLinks::instance(), nullptr);
    EXPECT_THROW(oidc::createChannelSecureStore(), std::logic_error);
    inbox.deliver(kSetupLink);

    oidc::setHostMessenger(&app);
    oidc::IncomingLinks *links = oidc::IncomingLinks::instance();
    ASSERT_NE(links, nullptr);
    EXPECT_EQ(oidc::IncomingLinks::instance(), links);
    QSignalSpy received(links, &oidc::IncomingLinks::linkReceived);
    // The spy is attached after the receiver exists, so the stored link has to arrive later,
    // through the event loop, to be counted.
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0][0].toUrl(), kSetupLink);

    // A redirect is the browser step's, never a link.
    inbox.deliver(kRedirect);
    inbox.deliver(kSetupLink);
    ASSERT_TRUE(test::waitUntil([&] { return received.size() == 2; }));
    // The redirect was delivered first. Had it been passed on as a link, it would be the second
    // entry here.
    EXPECT_EQ(received[1][0].toUrl(), kSetupLink);

    // The factories without a messenger use the installed one.
    test::runTask(oidc::createChannelSecureStore()->write("k", "v"));
    EXPECT_EQ(keychain->values.value("k"), "v");
}

}  // namespace
}  // namespace dorvo
