#include "generated_plugin_registrant.h"

#include <dorvo/engine/plugin_registry.h>
#include <dorvo/plugins/analytics_plugin.h>
#include <dorvo/plugins/auto_updater_plugin.h>
#include <dorvo/plugins/connectivity_plugin.h>
#include <dorvo/plugins/crash_reporting_plugin.h>
#include <dorvo/plugins/device_info_plugin.h>
#include <dorvo/plugins/package_info_plugin.h>
#include <dorvo/plugins/preferences_plugin.h>
#include <dorvo/plugins/secure_storage_plugin.h>
#include <dorvo/plugins/transfer_manager_plugin.h>
#include <dorvo/plugins/web_auth_session_plugin.h>

#include <vector>

namespace dorvo::runner {

namespace {

/// A native plugin: its key (the plugin's class name) and its registration function.
struct PluginEntry {
    const char *key;
    void (*registerWithRegistrar)(engine::PluginRegistrar *registrar);
};

// One line per native plugin, in the order of the platform plugin table; App's start-up relies on
// all of them being registered before its entry point runs.
const std::vector<PluginEntry> &generatedPlugins()
{
    static const std::vector<PluginEntry> plugins = {
        {"AutoUpdaterPlugin", &dorvo::plugins::AutoUpdaterPlugin::registerWithRegistrar},
        {"ConnectivityPlugin", &dorvo::plugins::ConnectivityPlugin::registerWithRegistrar},
        {"DeviceInfoPlugin", &dorvo::plugins::DeviceInfoPlugin::registerWithRegistrar},
        {"WebAuthSessionPlugin", &dorvo::plugins::WebAuthSessionPlugin::registerWithRegistrar},
        {"SecureStoragePlugin", &dorvo::plugins::SecureStoragePlugin::registerWithRegistrar},
        {"PackageInfoPlugin", &dorvo::plugins::PackageInfoPlugin::registerWithRegistrar},
        {"AnalyticsPlugin", &dorvo::plugins::AnalyticsPlugin::registerWithRegistrar},
        {"CrashReportingPlugin", &dorvo::plugins::CrashReportingPlugin::registerWithRegistrar},
        {"PreferencesPlugin", &dorvo::plugins::PreferencesPlugin::registerWithRegistrar},
        {"TransferManagerPlugin", &dorvo::plugins::TransferManagerPlugin::registerWithRegistrar},
    };
    return plugins;
}

}  // namespace

void RegisterGeneratedPlugins(engine::PluginRegistry *registry)
{
    if (!registry)
        return;
    for (const PluginEntry &plugin : generatedPlugins()) {
        if (engine::PluginRegistrar *registrar = registry->registrarForPlugin(QString::fromLatin1(plugin.key)))
            plugin.registerWithRegistrar(registrar);
    }
}

}  // namespace dorvo::runner
