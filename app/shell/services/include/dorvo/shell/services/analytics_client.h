#pragma once

#include <dorvo/engine/binary_messenger.h>

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace dorvo::shell {

/// The set-up of the analytics client: only feature flags are used, event capture stays off.
struct AnalyticsConfig {
    QString apiKey;
    QString host;
    bool debug = false;
    bool optOut = true;                 ///< opted out of event capture
    bool captureApplicationLifecycleEvents = false;
};

/// The analytics set-up for a deployment's PostHog key and host.
AnalyticsConfig analyticsConfigFrom(const QString &postHogApiKey, const QString &postHogHost);

/// A feature flag's result for this client.
struct FeatureFlagResult {
    QString key;
    bool enabled = false;
    QString variant;                 ///< empty for an on/off flag
    nlohmann::json payload;          ///< the decoded payload; null when the flag has none
};

/// App's end of the analytics client: feature flags and their payloads.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    /// Configures the client; without an API key nothing is ever sent.
    virtual QCoro::Task<void> setup(AnalyticsConfig config) = 0;
    /// Fetches the feature flags again; throws when they could not be fetched.
    virtual QCoro::Task<void> reloadFeatureFlags() = 0;
    /// The result of flag `key`, none when the server does not name it. `sendEvent` asks for a
    /// flag-called event, which is not sent while event capture is off.
    virtual QCoro::Task<std::optional<FeatureFlagResult>> getFeatureFlagResult(QString key, bool sendEvent) = 0;
    /// Stops the client for the rest of the run: it forgets its set-up and contacts nobody.
    virtual QCoro::Task<void> disable() = 0;
};

/// Analytics over the AnalyticsPlugin's channel "ai.dorvo/analytics".
class ChannelAnalyticsClient final : public AnalyticsClient {
public:
    /// A client talking over `messenger` (App's end of the engine's channels).
    explicit ChannelAnalyticsClient(engine::BinaryMessenger *messenger);

    QCoro::Task<void> setup(AnalyticsConfig config) override;
    QCoro::Task<void> reloadFeatureFlags() override;
    QCoro::Task<std::optional<FeatureFlagResult>> getFeatureFlagResult(QString key, bool sendEvent) override;
    QCoro::Task<void> disable() override;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace dorvo::shell
