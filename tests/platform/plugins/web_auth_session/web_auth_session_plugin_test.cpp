/*
 * Tests browser sign-in steps and the stream of set-up links from both ends of the plugin. Two
 * linked messengers form the channel: the test calls through app, the plugin sits on native, and
 * inbox.deliver() plays a URL that arrives from outside. Except in the inbox test, startPlugin()
 * comes before any call or delivery, since nothing answers the channel until then. Messages are
 * queued, so a test waits for a condition, or calls settle() when it has to show that nothing
 * happened.
 */
#include "../plugin_test_printers.h"

#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/event_channel.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/plugins/url_inbox.h>
#include <dorvo/plugins/web_auth_session_plugin.h>
#include <dorvo/test/run_task.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dorvo {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;
using plugins::WebAuthSessionPlugin;

// The encoded space lets the browser command test notice a URL that was decoded on the way.
const QString kAuthorize = QStringLiteral("https://id.example.invalid/authorize?client_id=c&state=s%20t");
const QUrl kRedirect(QStringLiteral("ai.dorvo.app://oauth2callback?code=abc&state=s"));
const QUrl kSetupLink(QStringLiteral("ai.dorvo.app.setup:///setup?deployment=%257B%257D"));

class WebAuthSessionPluginTest : public ::testing::Test {
protected:
    // The link has to exist before a plugin or a channel uses either messenger.
    WebAuthSessionPluginTest() { engine::BinaryMessenger::link(app, native); }

    // Without an argument, the opener records the URL in opened and reports success, so no browser
    // starts. A test passes its own opener to make the start fail or to run the real command.
    void startPlugin(WebAuthSessionPlugin::Opener opener = {})
    {
        if (!opener) {
            opener = [this](const QUrl &url) {
                opened.append(url);
                return true;
            };
        }
        plugin = std::make_unique<WebAuthSessionPlugin>(&native, &inbox, std::move(opener));
    }

    // Starts an authenticate call; its answer lands in the returned slot.
    std::shared_ptr<std::optional<MethodResponse>> authenticate(const QString &url = kAuthorize,
                                                                const QString &scheme = "ai.dorvo.app")
    {
        // The callback shares ownership of the slot, because it may run long after this method has
        // returned. An empty optional means that the step is still waiting.
        auto answer = std::make_shared<std::optional<MethodResponse>>();
        engine::MethodChannel(&app, WebAuthSessionPlugin::kChannel)
            .invokeMethod("authenticate", EncodableMap{{"url", url}, {"callbackUrlScheme", scheme}},
                          [answer](const MethodResponse &response) { *answer = response; });
        return answer;
    }

    // Waits for the answer, so it suits calls that answer by themselves. An authenticate call with
    // good arguments would wait here for a redirect or a cancel; authenticate() is for those.
    MethodResponse call(const char *method, EncodableValue arguments = {})
    {
        return test::runTask(engine::MethodChannel(&app, WebAuthSessionPlugin::kChannel).call(method, arguments));
    }

    // Lets queued channel messages be delivered.
    static void settle() { test::waitUntil([] { return false; }, std::chrono::milliseconds(30)); }

    engine::BinaryMessenger app;
    engine::BinaryMessenger native;
    plugins::UrlInbox inbox;
    QList<QUrl> opened;
    // Declared last and so destroyed first, while the messenger and the inbox it was given
    // pointers to, and the list the default opener writes to, still exist.
    std::unique_ptr<WebAuthSessionPlugin> plugin;
};

TEST_F(WebAuthSessionPluginTest, AStepOpensTheBrowserAndEndsWithTheFirstRedirectOfItsScheme)
{
    startPlugin();
    auto answer = authenticate();
    ASSERT_TRUE(test::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(kAuthorize)});

    // A set-up link is not the redirect the step waits for.
    inbox.deliver(kSetupLink);
    // That no answer came can be judged only after queued messages have had time to arrive.
    settle();
    EXPECT_FALSE(answer->has_value());

    inbox.deliver(kRedirect);
    ASSERT_TRUE(test::waitUntil([&] { return answer->has_value(); }));
    EXPECT_EQ(**answer, MethodResponse::success(kRedirect.toString(QUrl::FullyEncoded)));
}

TEST_F(WebAuthSessionPluginTest, CancelAndANewStepEndTheWaitingStepWithCanceled)
{
    startPlugin();
    auto cancelled = authenticate();
    settle();
    EXPECT_EQ(call("cancel"), MethodResponse::success());
    // Checked without another wait: the step's own answer has to be there by the time the cancel
    // call has been answered.
    ASSERT_TRUE(cancelled->has_value());
    EXPECT_EQ((*cancelled)->code, "CANCELED");

    auto replaced = authenticate(kAuthorize + "&first");
    settle();
    auto current = authenticate(kAuthorize + "&second");
    ASSERT_TRUE(test::waitUntil([&] { return replaced->has_value(); }));
    EXPECT_EQ((*replaced)->code, "CANCELED");
    // Only the older step ends. The new one is still waiting and takes the redirect delivered
    // below.
    EXPECT_FALSE(current->has_value());

    inbox.deliver(kRedirect);
    ASSERT_TRUE(test::waitUntil([&] { return current->has_value(); }));
    EXPECT_TRUE((*current)->isSuccess());
    // One opening each for the cancelled, the replaced and the current step.
    EXPECT_EQ(opened.size(), 3);
}

TEST_F(WebAuthSessionPluginTest, BadStepsAreRefused)
{
    startPlugin();
    struct Case {
        const char *name;
        EncodableValue arguments;
        const char *code;
    };
    const std::vector<Case> cases = {
        {"no arguments", EncodableValue(), "invalid-arguments"},
        {"no scheme", EncodableMap{{"url", kAuthorize}}, "invalid-arguments"},
        {"empty scheme", EncodableMap{{"url", kAuthorize}, {"callbackUrlScheme", ""}}, "invalid-arguments"},
        {"a local file", EncodableMap{{"url", "file:///etc/passwd"}, {"callbackUrlScheme", "ai.dorvo.app"}},
         "invalid-arguments"},
        {"not a URL", EncodableMap{{"url", "https://exa mple/%zz"}, {"callbackUrlScheme", "ai.dorvo.app"}},
         "invalid-arguments"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(call("authenticate", c.arguments).code, c.code) << c.name;
    // An unknown method is reported as not implemented, which is distinct from the error codes of
    // a refused step.
    EXPECT_TRUE(call("open").isNotImplemented());
    // Checked once after all cases: a refused request must not have reached the opener, the local
    // file included.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(WebAuthSessionPluginTest, ABrowserThatCannotStartFailsTheStepAtOnce)
{
    // No redirect can follow when the browser did not start, so the step has to end by itself.
    startPlugin([](const QUrl &) { return false; });
    auto answer = authenticate();
    ASSERT_TRUE(test::waitUntil([&] { return answer->has_value(); }));
    EXPECT_EQ((*answer)->code, "open-failed");
}

TEST_F(WebAuthSessionPluginTest, SetUpLinksAreHeldUntilAppListensThenPassedOn)
{
    startPlugin();
    const QUrl second(QStringLiteral("ai.dorvo.app.setup:///setup?deployment=x"));
    inbox.deliver(kSetupLink);
    // A redirect without a step is no link.
    inbox.deliver(kRedirect);
    inbox.deliver(second);

    QStringList links;
    engine::StreamCallbacks callbacks;
    callbacks.onEvent = [&](const EncodableValue &event) {
        if (const auto *text = event.getIf<QString>())
            links.append(*text);
    };
    const engine::EventChannel channel(&app, WebAuthSessionPlugin::kLinksChannel);
    channel.listen({}, callbacks);
    // Three URLs were delivered but two are expected, in their order of delivery: the redirect was
    // dropped, not held back with the links.
    ASSERT_TRUE(test::waitUntil([&] { return links.size() == 2; }));
    EXPECT_EQ(links, (QStringList{kSetupLink.toString(QUrl::FullyEncoded), second.toString(QUrl::FullyEncoded)}));

    inbox.deliver(kSetupLink);
    ASSERT_TRUE(test::waitUntil([&] { return links.size() == 3; }));
    // The wait above stops at the third link; this gives a duplicate the time to show up.
    settle();
    EXPECT_EQ(links.size(), 3);

    // After App stops listening, links wait again, at most the newest few.
    channel.cancel();
    // The cancel is a queued message too. Links delivered before the plugin has seen it would go
    // to the old listener and not be held.
    settle();
    // Three links more than can be held, numbered from 0 to kMaxHeldLinks + 2. The oldest three, 0
    // to 2, fall out, so the held ones run from 3 to kMaxHeldLinks + 2.
    for (int i = 0; i < WebAuthSessionPlugin::kMaxHeldLinks + 3; ++i)
        inbox.deliver(QUrl(QStringLiteral("ai.dorvo.app.setup:///setup?n=%1").arg(i)));
    links.clear();
    channel.listen({}, callbacks);
    ASSERT_TRUE(test::waitUntil([&] { return links.size() == WebAuthSessionPlugin::kMaxHeldLinks; }));
    settle();
    ASSERT_EQ(links.size(), WebAuthSessionPlugin::kMaxHeldLinks);
    EXPECT_EQ(links.front(), "ai.dorvo.app.setup:///setup?n=3");
    EXPECT_EQ(links.back(), QStringLiteral("ai.dorvo.app.setup:///setup?n=%1").arg(WebAuthSessionPlugin::kMaxHeldLinks + 2));
}

TEST_F(WebAuthSessionPluginTest, TheInboxTakesOnlyTheClientsSchemesWithinTheLengthLimit)
{
    struct Case {
        QString text;
        bool accepted;
    };
    // The query text alone is as long as the limit, so the scheme and host in front of it push the
    // URL over.
    const QString longQuery(plugins::UrlInbox::kMaxUrlLength, QLatin1Char('a'));
    // QUrl lowercases the scheme, so the spelling AI.Dorvo.App is accepted. The scheme has to
    // match as a whole: ai.dorvo.application begins with an accepted one and is still refused.
    const std::vector<Case> cases = {
        {"ai.dorvo.app://oauth2callback?code=1", true},
        {"AI.Dorvo.App://oauth2callback?code=1", true},
        {"ai.dorvo.app.setup:///setup?deployment=%7B%7D", true},
        {"https://example.invalid/", false},
        {"ai.dorvo.application://x", false},
        {"file:///etc/passwd", false},
        {"ai.dorvo.app://x?" + longQuery, false},
        {"", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(plugins::UrlInbox::accepts(QUrl(c.text, QUrl::StrictMode)), c.accepted) << c.text.left(60).toStdString();
        // The same text among the program's arguments has to get the same verdict, with the
        // program name and the option before it passed over.
        EXPECT_EQ(plugins::UrlInbox::urlFromArguments({"dorvo", "--verbose", c.text}).isValid(), c.accepted)
            << c.text.left(60).toStdString();
    }
    // The program's own name is never taken as a link.
    EXPECT_FALSE(plugins::UrlInbox::urlFromArguments({"ai.dorvo.app://x"}).isValid());
}

// The command in DORVO_BROWSER receives the URL as its last argument, after its own arguments.
TEST_F(WebAuthSessionPluginTest, TheBrowserCommandReceivesTheUrlAsItsLastArgument)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("browser.sh");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script takes the output path as its first argument and writes the others to it, one per
    // line. It writes to a .part file and renames that at the end, so the output is complete as
    // soon as it exists, which is what the test waits for.
    file.write("#!/bin/sh\nout=\"$1\"; shift\nprintf '%s\\n' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The space in the name shows that the quotes in the command line are honoured when it is
    // split into arguments.
    const QString output = dir.filePath("opened url.txt");

    const QByteArray before = qgetenv(WebAuthSessionPlugin::kBrowserVariable);
    qputenv(WebAuthSessionPlugin::kBrowserVariable,
            ("sh \"" + script + "\" \"" + output + "\" --new-window").toLocal8Bit());
    startPlugin(&WebAuthSessionPlugin::openInBrowser);
    auto answer = authenticate();
    ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(output); }));
    QFile written(output);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), "--new-window\n" + QUrl(kAuthorize).toString(QUrl::FullyEncoded) + "\n");
    // A browser that has started does not end the step; it goes on waiting for the redirect.
    EXPECT_FALSE(answer->has_value());

    // Changed while the plugin is running, so openInBrowser has to read the variable at each
    // launch. The new step also replaces the one still waiting, which therefore ends with CANCELED
    // although the new step itself fails.
    qputenv(WebAuthSessionPlugin::kBrowserVariable, "/nonexistent/browser");
    auto failed = authenticate();
    ASSERT_TRUE(test::waitUntil([&] { return failed->has_value(); }));
    EXPECT_EQ((*failed)->code, "open-failed");
    EXPECT_EQ((*answer)->code, "CANCELED");
    // A null array means the variable was not set, which is different from set but empty, so it is
    // removed again and not set to an empty value.
    if (before.isNull())
        qunsetenv(WebAuthSessionPlugin::kBrowserVariable);
    else
        qputenv(WebAuthSessionPlugin::kBrowserVariable, before);
}

}  // namespace
}  // namespace dorvo
