// The stand-in program as scripts use it: its lines on stdout, a sign-in against it and its core
// API with the token it issued.
#include "dorvo/oidc/user_manager.h"
#include "dorvo/test/fake_browser_session.h"
#include "dorvo/test/run_task.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

namespace {

// Host and port separately, as the httplib client takes them. The URL's path is dropped, so a
// caller that needs it reads it from the URL again.
struct Endpoint {
    std::string host;
    int port = 0;
};

// The URL has to name its port: QUrl gives -1 when there is none, and no default is filled in.
Endpoint endpointOf(const QString &url)
{
    const QUrl parsed(url);
    return {parsed.host().toStdString(), parsed.port()};
}

TEST(StandinTest, ServesIdentityAndCoreApiUntilTerminated)
{
    // Declared before the process, so the directory is removed only after the process object is
    // gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString portFile = dir.filePath(QStringLiteral("standin.txt"));
    QProcess standin;
    standin.start(QStringLiteral(DORVO_STANDIN_PATH), {QStringLiteral("--auto-approve"), QStringLiteral("--port-file"), portFile});
    ASSERT_TRUE(standin.waitForStarted(5000));

    std::map<QString, QString> values;
    QStringList lines;
    // Reads until the ready line, allowing up to five seconds for each new piece of output. FAIL()
    // leaves the test, and the destructor of QProcess then kills the program.
    while (!lines.contains(QStringLiteral("ready"))) {
        // Buffered lines are looked at first, because waiting for new output could time out while
        // a full line is already there.
        if (!standin.canReadLine() && !standin.waitForReadyRead(5000))
            FAIL() << "no ready line; so far: " << lines.join('|').toStdString();
        while (standin.canReadLine()) {
            const QString line = QString::fromUtf8(standin.readLine()).trimmed();
            lines << line;
            // Splits at the first equals sign: in client_id=abc it is at 9, so the key is the
            // first 9 characters and the value starts at 10. The ready line has none and is only
            // listed.
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                values[line.left(equals)] = line.mid(equals + 1);
        }
    }
    // Rebuilding the lines from the parsed values leaves the values open but fixes their order and
    // rules out any other output before ready.
    EXPECT_EQ(lines, (QStringList{"issuer=" + values["issuer"], "client_id=" + values["client_id"],
                                  "api_base_url=" + values["api_base_url"], "ready"}));
    // Read right after the ready line, so the program must have finished writing the file before
    // it prints that line.
    QFile written(portFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), lines.join('\n') + '\n');

    const Endpoint identity = endpointOf(values["issuer"]);
    const Endpoint api = endpointOf(values["api_base_url"]);
    EXPECT_EQ(identity.host, "127.0.0.1");
    EXPECT_EQ(api.host, "127.0.0.1");

    httplib::Client identityClient(identity.host, identity.port);
    auto discovery = identityClient.Get(QUrl(values["issuer"]).path().toStdString() + "/.well-known/openid-configuration");
    ASSERT_TRUE(discovery);
    ASSERT_EQ(discovery->status, 200);
    EXPECT_EQ(nlohmann::json::parse(discovery->body).at("issuer"), values["issuer"].toStdString());

    dorvo::oidc::OidcConfig config;
    config.issuer = values["issuer"];
    config.clientId = values["client_id"];
    config.redirectUri = config.postLogoutRedirectUri = QStringLiteral("ai.dorvo.app://oauth2callback");
    config.scopes = QStringList{"openid", "profile", "email", "offline_access"};
    config.storeNamespace = QStringLiteral("oidc");
    auto manager = dorvo::oidc::createUserManager(config, std::make_shared<dorvo::oidc::MemorySecureStore>(),
                                                  std::make_shared<dorvo::test::FakeBrowserSession>());
    // Nobody clicks a page here; the program was started with --auto-approve.
    const auto user = dorvo::test::runTask(manager->signIn(std::nullopt, std::nullopt));
    ASSERT_TRUE(user && user->accessToken);

    httplib::Client apiClient(api.host, api.port);
    // Asked without a token first: the 401 shows that the later 200 is owed to the token.
    auto refused = apiClient.Get("/users/me");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    const httplib::Headers bearer{{"Authorization", "Bearer " + user->accessToken->toStdString()}};
    auto me = apiClient.Get("/users/me", bearer);
    ASSERT_TRUE(me);
    ASSERT_EQ(me->status, 200);
    const auto details = nlohmann::json::parse(me->body);
    EXPECT_EQ(details.at("role"), "ADMIN");
    EXPECT_EQ(details.at("isActive"), true);
    EXPECT_EQ(details.at("email"), "dana.demo@example.com");
    EXPECT_FALSE(details.at("companyDetails").at("name").get<std::string>().empty());
    auto privateSpace = apiClient.Get("/spaces/private", bearer);
    ASSERT_TRUE(privateSpace);
    EXPECT_EQ(nlohmann::json::parse(privateSpace->body).at("scope"), "PRIVATE");
    auto spaces = apiClient.Get("/spaces", bearer);
    ASSERT_TRUE(spaces);
    EXPECT_GE(nlohmann::json::parse(spaces->body).size(), 2u);

    manager->dispose();
    // A process killed by the signal would count as crashed, so a normal exit with code 0 shows
    // that the program ends itself in order.
    standin.terminate();
    ASSERT_TRUE(standin.waitForFinished(5000));
    EXPECT_EQ(standin.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(standin.exitCode(), 0);
}

}  // namespace
