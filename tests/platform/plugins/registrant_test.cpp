#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/engine/plugin_registry.h>
#include <dorvo/test/run_task.h>

#include "generated_plugin_registrant.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dorvo {
namespace {

TEST(RegistrantTest, RunnerRegistersThePluginsInTableOrderAndTheyServeTheirChannels)
{
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    engine::BinaryMessenger app;
    engine::BinaryMessenger native;
    engine::BinaryMessenger::link(app, native);
    engine::EnginePluginRegistry registry(&native, nullptr);

    runner::RegisterGeneratedPlugins(&registry);
    EXPECT_EQ(registry.pluginKeys(), (QStringList{"PreferencesPlugin"}));

    const engine::MethodResponse response =
        test::runTask(engine::MethodChannel(&app, "ai.dorvo/preferences").call("getAll"));
    EXPECT_EQ(response, engine::MethodResponse::success(engine::EncodableMap{}));
}

}  // namespace
}  // namespace dorvo
