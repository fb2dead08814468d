#pragma once

#include <nlohmann/json.hpp>

#include <QHash>
#include <QString>

#include <cstddef>
#include <functional>
#include <stdexcept>

namespace dorvo::shell {

/// A JSON deployment record that cannot be read (not an object, or a value that is not text).
class DeploymentConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One deployment of the service: identity server, client id, API address and the hosted
/// service's crash-reporting, analytics and payment settings. An immutable value.
class DeploymentConfig {
public:
    /// The seven fields, in their fixed order.
    DeploymentConfig(QString authClientId, QString authIssuer, QString apiBaseUrl, QString sentryDsn,
                     QString postHogApiKey, QString postHogHost, QString stripePublishableKey);

    /// The OpenID Connect client id at the identity server.
    const QString &authClientId() const { return m_authClientId; }
    /// The identity server's issuer URL.
    const QString &authIssuer() const { return m_authIssuer; }
    /// The core API's base URL.
    const QString &apiBaseUrl() const { return m_apiBaseUrl; }
    /// The crash-reporting DSN; empty leaves crash reporting off.
    const QString &sentryDsn() const { return m_sentryDsn; }
    /// The analytics project's key; empty leaves analytics off.
    const QString &postHogApiKey() const { return m_postHogApiKey; }
    /// The analytics server's URL.
    const QString &postHogHost() const { return m_postHogHost; }
    /// The payment provider's publishable key; empty leaves payments off.
    const QString &stripePublishableKey() const { return m_stripePublishableKey; }

    /// The JSON object with the seven keys in field order.
    nlohmann::ordered_json toJson() const;
    /// Reads any subset of the keys; a missing or null key takes the built-in production value.
    /// Throws DeploymentConfigError for a non-object or a value that is not text.
    static DeploymentConfig fromJson(const nlohmann::json &json);

    /// The text form; the DSN and the two keys are masked because the text goes to the log.
    QString toString() const;

    friend bool operator==(const DeploymentConfig &, const DeploymentConfig &) = default;

private:
    QString m_authClientId;
    QString m_authIssuer;
    QString m_apiBaseUrl;
    QString m_sentryDsn;
    QString m_postHogApiKey;
    QString m_postHogHost;
    QString m_stripePublishableKey;
};

/// Combines the type and the seven fields in order.
size_t qHash(const DeploymentConfig &config, size_t seed = 0) noexcept;

}  // namespace dorvo::shell

template <>
struct std::hash<dorvo::shell::DeploymentConfig> {
    std::size_t operator()(const dorvo::shell::DeploymentConfig &config) const noexcept
    {
        return dorvo::shell::qHash(config);
    }
};
