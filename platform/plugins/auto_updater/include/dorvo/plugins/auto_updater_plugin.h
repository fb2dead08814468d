#pragma once

#include <dorvo/engine/method_channel.h>
#include <dorvo/engine/plugin_registry.h>
#include <dorvo/plugins/update_checker.h>

#include <memory>

namespace dorvo::plugins {

/// The auto-update framework for App over the channel "ai.dorvo/auto_updater" (standard method codec).
/// It reads the appcast and offers the download page; it never downloads or runs code.
///
/// - setFeedURL {feedURL} -> null: the appcast to read (empty: checks do nothing)
/// - checkForUpdates {inBackground?: bool, default false} -> {status: "disabled" | "updateAvailable" |
///   "upToDate" | "failed", version?, error?} once the check has ended (a failure shows in the
///   foreground only and is still a successful answer)
/// - setScheduledCheckInterval {interval: seconds} -> null: background checks every interval (0 stops)
class AutoUpdaterPlugin final : public engine::Plugin {
public:
    /// The channel's name.
    static const QString channelName;

    /// Creates the plugin with message boxes over the registrar's window.
    static void registerWithRegistrar(engine::PluginRegistrar *registrar);

    /// A plugin serving the channel on `messenger`, for the running version and build.
    AutoUpdaterPlugin(engine::BinaryMessenger *messenger, std::unique_ptr<UpdatePresenter> presenter,
                      QString currentVersion, QString currentBuild);
    ~AutoUpdaterPlugin() override;

    /// The version and build number of this build.
    static QString builtVersion();
    static QString builtBuildNumber();

    /// The checker behind the channel (for tests).
    UpdateChecker &checker() { return *m_checker; }

private:
    void handle(const engine::MethodCall &call, const engine::MethodResult &result);

    engine::MethodChannel m_channel;
    std::unique_ptr<UpdateChecker> m_checker;
};

}  // namespace dorvo::plugins
