#include <dorvo/engine/binary_messenger.h>
#include <dorvo/plugins/preferences_plugin.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/preferences_cache.h>
#include <dorvo/shell/preferences_channel.h>
#include <dorvo/test/run_task.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dorvo {
namespace {

using engine::EncodableMap;
using engine::MethodResponse;
using shell::PreferenceMap;

// App's end and the native end of the engine's channels, the plugin on the native end, and the
// XDG config directory pointed at a temporary one.
class PreferencesPluginTest : public ::testing::Test {
protected:
    PreferencesPluginTest()
    {
        qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
        engine::BinaryMessenger::link(app, native);
    }

    std::unique_ptr<plugins::PreferencesPlugin> startPlugin()
    {
        return std::make_unique<plugins::PreferencesPlugin>(&native, plugins::PreferencesPlugin::defaultFilePath());
    }

    QString fileText() const
    {
        QFile file(plugins::PreferencesPlugin::defaultFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Waits until the writes sent so far have been answered: a read travels behind them.
    PreferenceMap readAll(shell::PreferencesStore &store) { return test::runTask(store.getAll()); }

    QTemporaryDir configHome;
    engine::BinaryMessenger app;
    engine::BinaryMessenger native;
};

TEST_F(PreferencesPluginTest, ValuesRoundTripThroughTheChannelAndTheFile)
{
    EXPECT_EQ(plugins::PreferencesPlugin::defaultFilePath(), configHome.path() + "/dorvo/preferences.ini");
    auto plugin = startPlugin();
    shell::ChannelPreferencesStore store(&app);
    EXPECT_TRUE(readAll(store).empty());

    store.setString("language", "en");
    store.setDouble("chatWidth", 912.25);
    store.setString("looksLikeANumber", "800");
    store.setString("apiBaseUrl", "https://onprem.example.invalid/api?x=1");
    store.setString("gone", "soon");
    store.remove("gone");
    const PreferenceMap expected = {{"language", QString("en")},
                                    {"chatWidth", 912.25},
                                    {"looksLikeANumber", QString("800")},
                                    {"apiBaseUrl", QString("https://onprem.example.invalid/api?x=1")}};
    EXPECT_EQ(readAll(store), expected);

    // The file holds them, and a plugin started afresh (as after a restart) reads them with their types.
    const QString text = fileText();
    EXPECT_TRUE(text.contains("language=en")) << text.toStdString();
    EXPECT_FALSE(text.contains("gone")) << text.toStdString();
    plugin.reset();
    plugin = startPlugin();
    EXPECT_EQ(readAll(store), expected);

    // A key that changes kind keeps only its latest value.
    store.setDouble("language", 3);
    EXPECT_EQ(readAll(store).at("language"), shell::PreferenceValue(3.0));
}

TEST_F(PreferencesPluginTest, TheCacheLoadsThroughTheChannelAndWritesWithoutWaiting)
{
    auto plugin = startPlugin();
    auto store = std::make_shared<shell::ChannelPreferencesStore>(&app);
    store->setString("themeMode", "dark");
    auto cache = test::runTask(shell::PreferencesCache::load(store));
    EXPECT_EQ(cache->getString("themeMode"), "dark");

    cache->setString("language", "en");
    EXPECT_EQ(cache->getString("language"), "en");  // at once, before the native end has it
    EXPECT_FALSE(readAll(*store).empty());
    EXPECT_EQ(readAll(*store).at("language"), shell::PreferenceValue(QString("en")));
}

TEST_F(PreferencesPluginTest, AWaitedWriteIsInTheFileWhenItCompletes)
{
    auto plugin = startPlugin();
    shell::ChannelPreferencesStore store(&app);
    test::runTask(store.setString("authIssuer", "https://id.onprem.example.invalid"));
    EXPECT_TRUE(fileText().contains("authIssuer=https://id.onprem.example.invalid")) << fileText().toStdString();
    test::runTask(store.remove("authIssuer"));
    EXPECT_FALSE(fileText().contains("authIssuer")) << fileText().toStdString();
}

TEST_F(PreferencesPluginTest, BadCallsAreAnsweredWithErrors)
{
    auto plugin = startPlugin();
    const engine::MethodChannel channel(&app, plugins::PreferencesPlugin::kChannel);
    struct Case {
        const char *method;
        engine::EncodableValue arguments;
        MethodResponse::Kind kind;
        const char *code;
    };
    const std::vector<Case> cases = {
        {"setString", EncodableMap{{"key", "a"}, {"value", 5}}, MethodResponse::Kind::Error, "invalid-arguments"},
        {"setString", EncodableMap{{"value", "x"}}, MethodResponse::Kind::Error, "invalid-arguments"},
        {"setString", EncodableMap{{"key", ""}, {"value", "x"}}, MethodResponse::Kind::Error, "invalid-arguments"},
        {"setDouble", EncodableMap{{"key", "a"}, {"value", "1.5"}}, MethodResponse::Kind::Error, "invalid-arguments"},
        {"remove", engine::EncodableValue(), MethodResponse::Kind::Error, "invalid-arguments"},
        {"clear", engine::EncodableValue(), MethodResponse::Kind::NotImplemented, ""},
        {"setDouble", EncodableMap{{"key", "a"}, {"value", 1.5}}, MethodResponse::Kind::Success, ""},
    };
    for (const Case &c : cases) {
        const MethodResponse response = test::runTask(channel.call(c.method, c.arguments));
        EXPECT_EQ(response.kind, c.kind) << c.method;
        EXPECT_EQ(response.code, c.code) << c.method;
    }
}

TEST_F(PreferencesPluginTest, AnUnwritableFileIsReported)
{
    // The config "directory" is a file, so the preferences file cannot be created.
    QFile blocker(configHome.path() + "/dorvo");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto plugin = startPlugin();
    const engine::MethodChannel channel(&app, plugins::PreferencesPlugin::kChannel);
    const MethodResponse response = test::runTask(channel.call("setString", EncodableMap{{"key", "a"}, {"value", "b"}}));
    EXPECT_EQ(response.code, "write-failed");

    // App's client logs the failure by key, never with the value, and a caller that waits for the
    // write learns that it failed.
    std::vector<shell::LogRecord> records;
    const int listener = shell::appLogger().addListener([&records](const shell::LogRecord &r) { records.push_back(r); });
    shell::ChannelPreferencesStore store(&app);
    EXPECT_THROW(test::runTask(store.setString("authClientId", "private-value")), shell::PreferencesStoreError);
    ASSERT_TRUE(test::waitUntil([&] { return !records.empty(); }));
    shell::appLogger().removeListener(listener);
    EXPECT_EQ(records[0].level, shell::LogLevel::Warning);
    EXPECT_TRUE(records[0].message.contains("authClientId")) << records[0].message.toStdString();
    EXPECT_TRUE(records[0].message.contains("write-failed")) << records[0].message.toStdString();
    EXPECT_FALSE(records[0].message.contains("private-value"));
}

}  // namespace
}  // namespace dorvo
