/*
 * Runs the generated registrant on a native messenger linked to an app messenger in the same
 * process. The test first compares the registry's keys with a fixed list, then asks the native end
 * for a handler on each channel, and last sends one call from the app end to see it answered.
 */
#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/engine/plugin_registry.h>
#include <dorvo/test/run_task.h>

#include "generated_plugin_registrant.h"

#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

namespace dorvo {
namespace {

TEST(RegistrantTest, RunnerRegistersThePluginsInTableOrderAndTheyServeTheirChannels)
{
    // The folders are redirected before the registrant runs, so a plugin that looks them up while
    // it is created already gets the empty temporary ones.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    engine::BinaryMessenger app;
    engine::BinaryMessenger native;
    engine::BinaryMessenger::link(app, native);
    QWindow view;
    engine::EnginePluginRegistry registry(&native, &view);

    runner::RegisterGeneratedPlugins(&registry);
    EXPECT_EQ(registry.pluginKeys(),
              (QStringList{"AutoUpdaterPlugin", "ConnectivityPlugin", "DeviceInfoPlugin", "WebAuthSessionPlugin",
                           "SecureStoragePlugin", "PackageInfoPlugin", "AnalyticsPlugin", "CrashReportingPlugin",
                           "PreferencesPlugin", "TransferManagerPlugin"}));
    for (const char *channel :
         {"ai.dorvo/auto_updater", "ai.dorvo/connectivity", "ai.dorvo/connectivity_status", "ai.dorvo/device_info",
          "ai.dorvo/web_auth_session", "ai.dorvo/web_auth_session/links", "ai.dorvo/secure_storage",
          "ai.dorvo/package_info", "ai.dorvo/analytics", "ai.dorvo/crash_reporting", "ai.dorvo/preferences",
          "ai.dorvo/transfer_manager", "ai.dorvo/transfer_manager/updates"})
        EXPECT_TRUE(native.hasMessageHandler(QString::fromLatin1(channel))) << channel;

    // The call enters at the app end and crosses the link. With a new config folder nothing is
    // stored, hence the empty map.
    const engine::MethodResponse response =
        test::runTask(engine::MethodChannel(&app, "ai.dorvo/preferences").call("getAll"));
    EXPECT_EQ(response, engine::MethodResponse::success(engine::EncodableMap{}));
}

}  // namespace
}  // namespace dorvo
