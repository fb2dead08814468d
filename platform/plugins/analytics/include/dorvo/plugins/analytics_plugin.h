#pragma once

#include <dorvo/engine/method_channel.h>
#include <dorvo/engine/plugin_registry.h>
#include <dorvo/plugins/feature_flags.h>

#include <functional>
#include <memory>
#include <vector>

namespace dorvo::plugins {

/// PostHog feature flags for App over the channel "ai.dorvo/analytics" (standard method codec).
/// Opted out of event capture: nothing but flag requests is ever sent, and nothing at all while no
/// API key is set.
///
/// - setup {apiKey, host, distinctId?} -> null: configures and, with a key, starts loading the flags
/// - reloadFeatureFlags -> null once the flags are fetched again; error "flags-unavailable" on failure
///   or without a key
/// - getFeatureFlagResult {key, sendEvent?} -> {key, enabled, variant (text or null), payload (decoded
///   JSON or null)}, or null for an unknown flag; waits for a running load. `sendEvent` is accepted
///   but no "$feature_flag_called" event is sent, as event capture is off
class AnalyticsPlugin final : public engine::Plugin {
public:
    /// The channel's name.
    static const QString channelName;

    /// Creates the plugin on `registrar`'s messenger and hands it to the registrar.
    static void registerWithRegistrar(engine::PluginRegistrar *registrar);

    /// A plugin serving the channel on `messenger`.
    explicit AnalyticsPlugin(engine::BinaryMessenger *messenger);
    ~AnalyticsPlugin() override;

    /// The flag store behind the channel (for tests).
    FeatureFlagStore &store() { return *m_store; }

private:
    void handle(const engine::MethodCall &call, const engine::MethodResult &result);
    void answerFlag(const QString &key, const engine::MethodResult &result) const;
    void whenLoaded(std::function<void(const QString &error)> then);

    engine::MethodChannel m_channel;
    std::unique_ptr<FeatureFlagStore> m_store;
    std::vector<std::function<void(const QString &)>> m_waiting;
};

}  // namespace dorvo::plugins
