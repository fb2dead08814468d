#pragma once

#include <dorvo/engine/method_channel.h>
#include <dorvo/engine/plugin_registry.h>
#include <dorvo/plugins/sentry_client.h>

#include <memory>

namespace dorvo::plugins {

/// Crash reporting for App over the channel "ai.dorvo/crash_reporting" (standard method codec).
/// Until "start" succeeds every call is answered and does nothing: no request, no kept state.
///
/// - start {dsn, release?, environment?, dist?, maxBreadcrumbs?} -> bool: whether reporting runs now
/// - close -> null: stops reporting and forgets user and breadcrumbs
/// - isEnabled -> bool
/// - captureEvent {message, level?, logger?, exceptionType?, exception?, stackTrace?, timestamp? (ms since
///   epoch), response? {method, path, statusCode, headers {name: value}, bodySize}} -> event id, or null when off
/// - addBreadcrumb {message?, category?, type?, level?, timestamp?, data? {key: text}} -> null
/// - setUser {id?, email?, name?} or null -> null (null or an empty map clears the user)
/// - captureFeedback {message, email?, name?, associatedEventId?} -> feedback id, or null when off
/// - addNavigationBreadcrumb {from?, to, action?} -> null (a "navigation" breadcrumb, paths without queries)
class CrashReportingPlugin final : public engine::Plugin {
public:
    /// The channel's name.
    static const QString channelName;

    /// Creates the plugin on `registrar`'s messenger and hands it to the registrar.
    static void registerWithRegistrar(engine::PluginRegistrar *registrar);

    /// A plugin serving the channel on `messenger`.
    explicit CrashReportingPlugin(engine::BinaryMessenger *messenger);
    ~CrashReportingPlugin() override;

    /// The client behind the channel (for tests).
    SentryClient &client() { return *m_client; }

private:
    void handle(const engine::MethodCall &call, const engine::MethodResult &result);

    engine::MethodChannel m_channel;
    std::unique_ptr<SentryClient> m_client;
};

}  // namespace dorvo::plugins
