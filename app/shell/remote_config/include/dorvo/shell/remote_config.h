#pragma once

#include <dorvo/shell/services/analytics_client.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>

#include <QCoroTask>
#include <QHashFunctions>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

namespace dorvo::shell {

/// A payload that does not fit a configuration model (a value that is not text).
class ConfigParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The web links the client shows: help pages, legal pages and store pages.
struct UrlConfigModel {
    QString help;
    QString imprint;
    QString imprintApp;
    QString privacyPolicy;
    QString privacyPolicyApp;
    QString termsAndConditions;
    QString termsAndConditionsApp;
    QString appStore;
    QString playStore;

    /// The links this build was configured with.
    static UrlConfigModel defaults();
    /// Every key optional (missing or null: the default); a value that is not text throws ConfigParseError.
    static UrlConfigModel fromJson(const nlohmann::json &json);
    /// An object with the field names as keys, in field order.
    nlohmann::ordered_json toJson() const;
    /// "UrlConfigModel(help: ..., imprint: ..., ..., playStore: ...)".
    QString toString() const;
    bool operator==(const UrlConfigModel &) const = default;
};

/// The addresses of the mail links: the office and the support address.
struct MailConfigModel {
    QString office;
    QString support;

    /// The addresses this build was configured with.
    static MailConfigModel defaults();
    /// Every key optional (missing or null: the default); a value that is not text throws ConfigParseError.
    static MailConfigModel fromJson(const nlohmann::json &json);
    /// {"office": ..., "support": ...}.
    nlohmann::ordered_json toJson() const;
    /// "MailConfigModel(office: ..., support: ...)".
    QString toString() const;
    bool operator==(const MailConfigModel &) const = default;
};

size_t qHash(const UrlConfigModel &model, size_t seed = 0);
size_t qHash(const MailConfigModel &model, size_t seed = 0);

/// A feature flag's key and the value currently taken from its payload. Entries are compared by
/// identity: a new value always comes in a new entry.
template <typename T>
class RemoteConfigEntry {
public:
    RemoteConfigEntry(QString key, T value) : m_key(std::move(key)), m_value(std::move(value)) {}
    /// The feature flag's key.
    const QString &key() const { return m_key; }
    /// The current value.
    const T &value() const { return m_value; }
    /// "RemoteConfigEntry(key: ..., value: ...)".
    QString toString() const
    {
        return QStringLiteral("RemoteConfigEntry(key: %1, value: %2)").arg(m_key, m_value.toString());
    }

private:
    QString m_key;
    T m_value;
};

/// The remote configuration: the URL group and the mail group.
struct ConfigModel {
    std::shared_ptr<const RemoteConfigEntry<UrlConfigModel>> urlConfig;
    std::shared_ptr<const RemoteConfigEntry<MailConfigModel>> mailConfig;

    /// Both groups at their defaults under the keys "url-config" and "mail-config".
    static ConfigModel defaults();
    /// "ConfigModel(urlConfig: ..., mailConfig: ...)".
    QString toString() const;
    /// The same two entry objects.
    bool operator==(const ConfigModel &) const = default;
};

size_t qHash(const ConfigModel &model, size_t seed = 0);

/// Holds the remote configuration; starts with the defaults. Every failure is logged and leaves
/// the defaults or the last good values in force.
class ConfigNotifier : public state::Notifier<ConfigModel> {
public:
    using Notifier::Notifier;

    /// Reads both payloads from the analytics client and applies them, URL group first; a failed
    /// lookup stops there.
    QCoro::Task<void> loadRemoteConfig();
    /// Reloads the analytics client's feature flags, then loads.
    QCoro::Task<void> reloadRemoteConfig();

protected:
    ConfigModel build() override { return ConfigModel::defaults(); }

private:
    void applyUrlPayload(const std::optional<nlohmann::json> &payload);
    void applyMailPayload(const std::optional<nlohmann::json> &payload);
};

/// The analytics client the remote configuration reads; null when analytics is not available
/// (then no payloads arrive). Tests override it with a fake.
extern const state::Provider<std::shared_ptr<AnalyticsClient>> analyticsClientProvider;
/// The current remote configuration; lives for the whole run.
extern const state::NotifierProvider<ConfigNotifier> configProvider;

}  // namespace dorvo::shell
