/*
 * Drives the secure storage plugin through its method channel, with either an in-memory keychain
 * or the qtkeychain backend behind it. The same burst of eight interleaved calls and its expected
 * answers serve several tests, so queueing, the fallback to memory and a real keyring are held to
 * one behaviour. The fixture shares the fake's state with the tests, which script its outcomes
 * before the plugin starts and read its call log afterwards. Warnings are captured to tell a
 * silent run from one that fell back.
 */
#include "../plugin_test_printers.h"
#include "fake_keychain.h"

#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/plugins/secure_storage_plugin.h>
#include <dorvo/test/run_task.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dorvo {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;
using Outcome = plugins::KeychainBackend::Outcome;

// Counts the warnings written while it lives.
class WarningCapture {
public:
    // The list is static and outlives each capture, so it is emptied before the handler goes in.
    WarningCapture() { s_warnings.clear(); m_previous = qInstallMessageHandler(&WarningCapture::handle); }
    // Puts the earlier handler back, so captures must end in the reverse order of their creation.
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    static inline QStringList s_warnings;

private:
    // Static because Qt takes a plain function pointer. Messages of other types are dropped while
    // the capture lives, not passed on.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            s_warnings.append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

// Linux lists the files mapped into the process here, including libraries loaded at run time. A
// list that cannot be opened also gives false.
bool libraryIsMapped(const QByteArray &name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

class SecureStoragePluginTest : public ::testing::Test {
protected:
    SecureStoragePluginTest() { engine::BinaryMessenger::link(app, native); }

    // The assignment builds the new plugin before it destroys the old one. A test that restarts
    // the plugin must reset it first, or both exist on the same messenger for a moment.
    void startPlugin(std::unique_ptr<plugins::KeychainBackend> backend)
    {
        plugin = std::make_unique<plugins::SecureStoragePlugin>(&native, std::move(backend));
    }
    // The plugin owns the fake, but the state is shared, so the tests can still read it here.
    void startPluginOnFake() { startPlugin(std::make_unique<test::FakeKeychain>(keychain)); }

    // Sends all calls at once, without waiting between them, and returns their answers in order.
    std::vector<MethodResponse> sendBurst(const std::vector<std::pair<const char *, EncodableMap>> &calls)
    {
        // The callbacks share ownership of the slots, so an answer that arrives after the wait
        // gave up still has somewhere to go. An empty slot means no answer, which differs from a
        // success without a value.
        auto answers = std::make_shared<std::vector<std::optional<MethodResponse>>>(calls.size());
        const engine::MethodChannel channel(&app, plugins::SecureStoragePlugin::kChannel);
        for (std::size_t i = 0; i < calls.size(); ++i) {
            channel.invokeMethod(calls[i].first, calls[i].second,
                                 [answers, i](const MethodResponse &response) { (*answers)[i] = response; });
        }
        EXPECT_TRUE(test::waitUntil([&] {
            return std::all_of(answers->begin(), answers->end(), [](const auto &a) { return a.has_value(); });
        }));
        // After a timeout the gaps become "no-answer" errors, which keeps each answer at the index
        // of its call.
        std::vector<MethodResponse> result;
        for (const auto &answer : *answers)
            result.push_back(answer.value_or(MethodResponse::error("no-answer")));
        return result;
    }

    engine::BinaryMessenger app;
    engine::BinaryMessenger native;
    std::shared_ptr<test::FakeKeychain::State> keychain = std::make_shared<test::FakeKeychain::State>();
    std::unique_ptr<plugins::SecureStoragePlugin> plugin;
};

// The calls of the ordering tests: a read that overtook the delete before it would still see "v1".
const std::vector<std::pair<const char *, EncodableMap>> kInterleaved = {
    {"write", {{"key", "k"}, {"value", "v1"}}}, {"read", {{"key", "k"}}},
    {"delete", {{"key", "k"}}},                 {"read", {{"key", "k"}}},
    {"delete", {{"key", "k"}}},                 {"write", {{"key", "k"}, {"value", "v2"}}},
    {"read", {{"key", "k"}}},                   {"read", {{"key", "missing"}}},
};
// Deleting twice succeeds both times, although the second delete finds nothing. Reading an absent
// key is a success without a value: the fourth call comes after the delete, and the last asks for
// a key never written.
const std::vector<MethodResponse> kInterleavedAnswers = {
    MethodResponse::success(), MethodResponse::success("v1"), MethodResponse::success(), MethodResponse::success(),
    MethodResponse::success(), MethodResponse::success(),     MethodResponse::success("v2"),
    MethodResponse::success(),
};

TEST_F(SecureStoragePluginTest, CallsRunOneAtATimeInTheOrderTheyArrive)
{
    // Slow writes and deletes, instant reads: only a queue keeps the reads behind them.
    keychain->delays = {{"write", 30}, {"delete", 15}, {"read", 0}};
    startPluginOnFake();

    EXPECT_EQ(sendBurst(kInterleaved), kInterleavedAnswers);
    // The fake counts a call as running until its timer fires. A peak of 1 means the plugin waited
    // for each answer before it sent the next call; without that, the read at 0 ms would overtake
    // the write at 30 ms.
    EXPECT_EQ(keychain->mostRunning, 1);
    EXPECT_EQ(keychain->calls, (QStringList{"write k", "read k", "delete k", "read k", "delete k", "write k",
                                            "read k", "read missing"}));
    EXPECT_EQ(keychain->values, (QHash<QString, QString>{{"k", "v2"}}));
}

TEST_F(SecureStoragePluginTest, WithoutAKeyringOnFirstUseTheRunKeepsSecretsInMemoryWithOneWarning)
{
    WarningCapture warnings;
    // Applies to the first write alone. The fake answers it without storing "v1", so the following
    // read can return it only if the plugin repeated the write in its own memory.
    keychain->scripted = {Outcome::Unavailable};
    startPluginOnFake();

    EXPECT_EQ(sendBurst(kInterleaved), kInterleavedAnswers);
    // A second burst shows that the memory lasts beyond the calls that were queued when the
    // keyring failed.
    EXPECT_EQ(sendBurst({{"read", {{"key", "k"}}}}), std::vector{MethodResponse::success("v2")});
    // Only the first call reached the keyring; the memory took that write too.
    EXPECT_EQ(keychain->calls, QStringList{"write k"});
    EXPECT_TRUE(keychain->values.isEmpty());
    ASSERT_EQ(warnings.s_warnings.size(), 1) << warnings.s_warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings.s_warnings.front().contains("in memory")) << warnings.s_warnings.front().toStdString();
}

TEST_F(SecureStoragePluginTest, AKeyringThatAnsweredOnceReportsLaterFailuresAsErrors)
{
    WarningCapture warnings;
    // One outcome each for the first three calls. The fourth has none, so the fake looks into its
    // real values.
    keychain->scripted = {Outcome::Done, Outcome::Unavailable, Outcome::Failed};
    startPluginOnFake();

    const std::vector<MethodResponse> answers = sendBurst({{"write", {{"key", "a"}, {"value", "1"}}},
                                                           {"write", {{"key", "b"}, {"value", "2"}}},
                                                           {"read", {{"key", "a"}}},
                                                           {"read", {{"key", "b"}}}});
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_TRUE(answers[0].isSuccess());
    // The same outcome led to the memory fallback when it was the first answer. After one success
    // it has to reach the caller as an error.
    EXPECT_EQ(answers[1].code, "keychain-error");
    EXPECT_EQ(answers[2].code, "keychain-error");
    // Still the keyring, not a memory that would have lost "a".
    EXPECT_EQ(answers[3], MethodResponse::success());
    // All four calls reached the keyring, so a failure does not stop the later ones from being
    // tried there.
    EXPECT_EQ(keychain->calls.size(), 4);
    EXPECT_TRUE(warnings.s_warnings.isEmpty()) << warnings.s_warnings.join('\n').toStdString();
}

TEST_F(SecureStoragePluginTest, MalformedCallsAreRefusedWithoutReachingTheKeyring)
{
    startPluginOnFake();
    const engine::MethodChannel channel(&app, plugins::SecureStoragePlugin::kChannel);
    struct Case {
        const char *method;
        EncodableValue arguments;
        MethodResponse::Kind kind;
        const char *code;
    };
    // In order: no arguments, an empty key, a key that is not text, a write without a value, a
    // value of raw bytes, and a method the plugin does not offer. The last is not an error but
    // NotImplemented, with an empty code.
    const std::vector<Case> cases = {
        {"read", EncodableValue(), MethodResponse::Kind::Error, "invalid-arguments"},
        {"read", EncodableMap{{"key", ""}}, MethodResponse::Kind::Error, "invalid-arguments"},
        {"delete", EncodableMap{{"key", 7}}, MethodResponse::Kind::Error, "invalid-arguments"},
        {"write", EncodableMap{{"key", "k"}}, MethodResponse::Kind::Error, "invalid-arguments"},
        {"write", EncodableMap{{"key", "k"}, {"value", QByteArray("raw")}}, MethodResponse::Kind::Error,
         "invalid-arguments"},
        {"deleteAll", EncodableValue(), MethodResponse::Kind::NotImplemented, ""},
    };
    for (const Case &c : cases) {
        const MethodResponse response = test::runTask(channel.call(c.method, c.arguments));
        EXPECT_EQ(response.kind, c.kind) << c.method << " " << toDebugString(c.arguments).toStdString();
        EXPECT_EQ(response.code, c.code) << c.method;
    }
    EXPECT_TRUE(keychain->calls.isEmpty());
}

// The desktop's keyring through qtkeychain, on a session bus that does not exist: what a desktop
// without a keyring gives. The store must still work for the run, write no file, and leave the
// Secret Service client unloaded, as it could not reach anything.
TEST_F(SecureStoragePluginTest, TheRealKeyringBackendWithoutASessionBusFallsBackToMemory)
{
    QTemporaryDir home;
    const QByteArray busBefore = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray homeBefore = qgetenv("HOME");
    // Set before the backend is created, so that nothing connects to the real session bus first.
    // The socket path lies in a new empty folder, so no bus can be listening there.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.path().toLocal8Bit() + "/no-bus");
    qputenv("HOME", home.path().toLocal8Bit());
    WarningCapture warnings;
    startPlugin(plugins::createQtKeychainBackend(plugins::SecureStoragePlugin::kService));

    EXPECT_EQ(sendBurst(kInterleaved), kInterleavedAnswers);
    // Counts just the plugin's own line, as the libraries below it may warn about the missing bus
    // too.
    const int fallbackWarnings = static_cast<int>(
        std::count_if(warnings.s_warnings.cbegin(), warnings.s_warnings.cend(),
                      [](const QString &line) { return line.contains("in memory"); }));
    EXPECT_EQ(fallbackWarnings, 1) << warnings.s_warnings.join('\n').toStdString();
    // Hidden entries are included because a store in the home folder would likely start with a
    // dot.
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(libraryIsMapped("libsecret-1"));

    // The plugin goes while the variables still point to the temporary places; only then are the
    // old values restored.
    plugin.reset();
    qputenv("DBUS_SESSION_BUS_ADDRESS", busBefore);
    qputenv("HOME", homeBefore);
}

// Run by the test "secure_storage_on_the_secret_service" on a private bus with its own keyring
// daemon; skipped elsewhere.
TEST_F(SecureStoragePluginTest, OnASecretServiceSecretsOutliveThePlugin)
{
    if (qEnvironmentVariable("DORVO_SECRET_SERVICE_TEST") != QLatin1String("1"))
        GTEST_SKIP() << "needs the private keyring of with_secret_service.sh";
    WarningCapture warnings;
    startPlugin(plugins::createQtKeychainBackend(plugins::SecureStoragePlugin::kService));
    // Leaves "v2" under "k" in the keyring, which the second plugin has to find.
    EXPECT_EQ(sendBurst(kInterleaved), kInterleavedAnswers);

    // A plugin started afresh, as after a restart, finds what the first one left.
    plugin.reset();
    startPlugin(plugins::createQtKeychainBackend(plugins::SecureStoragePlugin::kService));
    // Reads what was left, then deletes it and checks that it is gone, so the keyring ends without
    // the key.
    EXPECT_EQ(sendBurst({{"read", {{"key", "k"}}}, {"delete", {{"key", "k"}}}, {"read", {{"key", "k"}}}}),
              (std::vector{MethodResponse::success("v2"), MethodResponse::success(), MethodResponse::success()}));
    // The fallback to memory would have warned, so silence shows that the answers came from the
    // keyring.
    EXPECT_TRUE(warnings.s_warnings.isEmpty()) << warnings.s_warnings.join('\n').toStdString();
}

}  // namespace
}  // namespace dorvo
