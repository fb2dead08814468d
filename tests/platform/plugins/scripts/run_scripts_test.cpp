/*
 * Runs the project's helper scripts as real processes and checks what they leave behind. One test
 * lets a script edit a preferences file and reads the result through the preferences plugin, so
 * both must agree on the format. The others point a sign-in script at a local HTTP server and at a
 * small shell client, which writes its arguments to a file that the test then reads.
 */
#include "../plugin_test_printers.h"

#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/plugins/preferences_plugin.h>
#include <dorvo/test/run_task.h>
#include <dorvo/test/test_backend.h>

#include <httplib.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dorvo {
namespace {

using engine::EncodableMap;

QString script(const char *name)
{
    return qEnvironmentVariable("DORVO_SOURCE_DIR") + QStringLiteral("/scripts/") + QString::fromLatin1(name);
}

struct Finished {
    // Stays -1 when the script could not start, ran out of time or crashed, so it never equals an
    // exit code the tests expect.
    int exitCode = -1;
    QString errors;
};

Finished runScript(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Blocks this thread for up to 30 seconds. A script still running after that is killed when
    // process goes out of scope.
    if (!process.waitForStarted() || !process.waitForFinished(30000))
        return {-1, QStringLiteral("did not run: ") + process.errorString()};
    // exitCode() means something only after a normal exit, so a crash is mapped to -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// Returns void because ASSERT_TRUE needs it. A failed open leaves only this helper, and the caller
// goes on.
void writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(RunScriptsTest, ThePreferencesWrittenBeforeTheStartAreWhatThePluginReads)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DORVO_SOURCE_DIR"));
    QTemporaryDir dir;
    const QString file = dir.filePath("config/dorvo/preferences.ini");
    // What a client left from an earlier run: a language, and a key once stored as a number.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("config/dorvo")));
    // The seed covers three cases: language and chatWidth are not passed to the script and must
    // survive, apiBaseUrl must be replaced, and authClientId must change from the number 7 to a
    // text.
    writeFile(file, "[text]\nlanguage=de\napiBaseUrl=https://old.example.invalid\n\n[number]\nchatWidth=912.5\n"
                    "authClientId=7\n");

    // The values hold a comma, quotes, a non-ASCII letter and a semicolon, which INI readers may
    // take for list separators, quoting or comments.
    const QStringList values = {"apiBaseUrl=http://127.0.0.1:4100/api,v1", "authClientId=demo \"client\" ü",
                                "authIssuer=http://127.0.0.1:4101/realms/x;y"};
    const Finished finished =
        runScript(QStringLiteral("python3"), QStringList{script("set-preferences"), file} + values,
                  QProcessEnvironment::systemEnvironment());
    ASSERT_EQ(finished.exitCode, 0) << finished.errors.toStdString();

    engine::BinaryMessenger app;
    engine::BinaryMessenger native;
    engine::BinaryMessenger::link(app, native);
    plugins::PreferencesPlugin plugin(&native, file);
    const engine::MethodResponse response =
        test::runTask(engine::MethodChannel(&app, plugins::PreferencesPlugin::kChannel).call("getAll"));
    // authClientId must come back as the new text and not as 7, so the old entry under [number]
    // may not win over it.
    EXPECT_EQ(response, engine::MethodResponse::success(EncodableMap{
                            {"language", "de"},
                            {"apiBaseUrl", "http://127.0.0.1:4100/api,v1"},
                            {"authClientId", QStringLiteral("demo \"client\" ü")},
                            {"authIssuer", "http://127.0.0.1:4101/realms/x;y"},
                            {"chatWidth", 912.5},
                        }));
}

class FollowSignInTest : public ::testing::Test {
protected:
    FollowSignInTest()
    {
        // The client stand-in records what it was started with.
        writeFile(client, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n", true);
        environment.insert("DORVO_CLIENT", client);
    }

    // Starts the script directly, so it needs its executable bit. The option before the URL must
    // not disturb it.
    Finished follow(const QString &path)
    {
        return runScript(script("follow-sign-in"), {"--ignored-option", backend.baseUrl().toString() + path},
                         environment);
    }

    // Empty when the client was never started, as its argument file is then missing.
    QString clientArguments() const
    {
        QFile file(client + ".args");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    test::TestBackend backend;
    QTemporaryDir dir;
    // Members are initialized in order of declaration, so dir has to stay above this line.
    QString client = dir.filePath("client");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(FollowSignInTest, WebRedirectsAreFollowedAndTheClientsRedirectHandedToTheClient)
{
    // The code holds an escaped plus sign. The client must receive %2B as it stands, because
    // decoding it on the way would change the code.
    const std::string redirect = "ai.dorvo.app://oauth2callback?code=c%2B1&state=s";
    backend.server().Get("/authorize", [](const httplib::Request &, httplib::Response &response) {
        response.status = 302;
        // A location without a host, which the script has to resolve against the address it just
        // asked.
        response.set_header("Location", "/login/approve?from=authorize");
    });
    backend.server().Get("/login/approve", [redirect](const httplib::Request &, httplib::Response &response) {
        response.status = 302;
        // The lower-case header name is on purpose part of the case: HTTP header names ignore
        // case.
        response.set_header("location", redirect);
    });
    const Finished finished = follow("/authorize?client_id=demo&state=s");
    ASSERT_EQ(finished.exitCode, 0) << finished.errors.toStdString();
    // The client prints one line per argument, so this also proves that the redirect arrived as a
    // single argument with nothing beside it.
    EXPECT_EQ(clientArguments(), QString::fromStdString(redirect) + "\n");
    // Two requests, because the redirect with the app's own scheme is handed over and not fetched.
    ASSERT_EQ(backend.requests().size(), 2u);
    EXPECT_EQ(backend.requests()[0].target, "/authorize?client_id=demo&state=s");
    EXPECT_EQ(backend.requests()[1].target, "/login/approve?from=authorize");
}

TEST_F(FollowSignInTest, APageWithoutARedirectFailsWithoutStartingTheClient)
{
    backend.server().Get("/authorize", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("<button>Sign in</button>", "text/html");
    });
    const Finished finished = follow("/authorize");
    EXPECT_EQ(finished.exitCode, 1);
    EXPECT_TRUE(finished.errors.contains("--auto-approve")) << finished.errors.toStdString();
    // The client creates this file whenever it runs, so its absence shows that it was not started.
    EXPECT_FALSE(QFile::exists(client + ".args"));
}

}  // namespace
}  // namespace dorvo
