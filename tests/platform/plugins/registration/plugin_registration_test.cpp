/*
 * Registers the generated plugins on a single unlinked messenger and checks three of them by key
 * order and by channel handler. No call is sent, so no app end is needed.
 */
#include "generated_plugin_registrant.h"

#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/plugin_registry.h>

#include <gtest/gtest.h>

namespace dorvo::runner {
namespace {

TEST(PluginRegistrationTest, ServicePluginsServeTheirChannelsInTableOrder)
{
    engine::BinaryMessenger native;
    QWidget view;
    engine::EnginePluginRegistry registry(&native, &view);
    RegisterGeneratedPlugins(&registry);

    // Other plugins sit between these; their relative order is the platform table's.
    const QStringList keys = registry.pluginKeys();
    const qsizetype updater = keys.indexOf(QStringLiteral("AutoUpdaterPlugin"));
    const qsizetype analytics = keys.indexOf(QStringLiteral("AnalyticsPlugin"));
    const qsizetype crash = keys.indexOf(QStringLiteral("CrashReportingPlugin"));
    // indexOf gives -1 for a missing key. With the updater at 0 or later, the two comparisons
    // below also prove that the other keys are present.
    ASSERT_GE(updater, 0);
    EXPECT_LT(updater, analytics);
    EXPECT_LT(analytics, crash);

    for (const char *channel : {"ai.dorvo/auto_updater", "ai.dorvo/analytics", "ai.dorvo/crash_reporting"})
        EXPECT_TRUE(native.hasMessageHandler(QString::fromLatin1(channel))) << channel;
}

}  // namespace
}  // namespace dorvo::runner
