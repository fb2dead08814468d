#pragma once

#include "dorvo/shell/hosted_services.h"
#include "dorvo/shell/preferences_cache.h"

#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>

#include <QLocale>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <optional>
#include <stdexcept>

namespace dorvo::shell {

/// Why the server configuration was not saved.
class ServerConfigError : public std::runtime_error {
public:
    enum class Kind {
        /// A URL is neither https nor on a loopback host; nothing was changed.
        InsecureUrl,
        /// The platform store did not keep the values (the running client already uses them).
        WriteFailed,
    };
    ServerConfigError(Kind kind, const std::string &what) : std::runtime_error(what), m_kind(kind) {}
    /// What went wrong.
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

/// The client's view of its stored preferences: language, theme mode, the three server overrides
/// and the on-premise test. It keeps no copies: every read goes to the preferences cache, so a
/// value written by anyone is seen at the next read. Each property signals only a real change;
/// stateChanged() tells the provider's listeners of every write.
class AppSettings : public state::NotifierBase {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AppSettings comes from appSettingsProvider")
    /// The chosen language's code: "de" (the default) or "en".
    Q_PROPERTY(QString localeName READ localeName NOTIFY localeNameChanged)
    /// The stored theme mode; system when none or an unknown one is stored.
    Q_PROPERTY(ThemeMode themeMode READ themeMode NOTIFY themeModeChanged)
    /// The stored API base URL, or the built-in one.
    Q_PROPERTY(QString apiBaseUrl READ apiBaseUrl NOTIFY apiBaseUrlChanged)
    /// The stored identity-server client id, or the built-in one.
    Q_PROPERTY(QString authClientId READ authClientId NOTIFY authClientIdChanged)
    /// The stored identity-server issuer URL, or the built-in one.
    Q_PROPERTY(QString authIssuer READ authIssuer NOTIFY authIssuerChanged)
    /// True unless all three server values are the built-in production ones.
    Q_PROPERTY(bool isCustomServerConfigured READ isCustomServerConfigured NOTIFY isCustomServerConfiguredChanged)
    /// True unless each server value is the production or the development one.
    Q_PROPERTY(bool isOnPremise READ isOnPremise NOTIFY isOnPremiseChanged)

public:
    /// How the client chooses light or dark colours.
    enum class ThemeMode { System, Light, Dark };
    Q_ENUM(ThemeMode)

    /// Settings over `cache`; they follow its changes, whoever writes them.
    explicit AppSettings(std::shared_ptr<PreferencesCache> cache, QObject *parent = nullptr);
    /// The same, switching off `hosted` when a saved server configuration is on premise.
    AppSettings(std::shared_ptr<PreferencesCache> cache, std::shared_ptr<HostedServices> hosted,
                QObject *parent = nullptr);

    /// German or English, from the stored "language".
    QLocale locale() const;
    /// "de" or "en".
    QString localeName() const;
    /// From the stored "themeMode".
    ThemeMode themeMode() const;
    /// The stored "apiBaseUrl", or the production record's.
    QString apiBaseUrl() const;
    /// The stored "authClientId", or the production record's.
    QString authClientId() const;
    /// The stored "authIssuer", or the production record's.
    QString authIssuer() const;
    /// False only when all three server values equal the production record's.
    bool isCustomServerConfigured() const;
    /// False only when issuer, client id and API base URL are each production or development values.
    bool isOnPremise() const;

    /// The text stored under `key`, or none (a number there is a programming error).
    std::optional<QString> getString(const QString &key) const;
    /// The number stored under `key`, or none (text there is a programming error).
    std::optional<double> getDouble(const QString &key) const;
    /// Stores a text (cache at once, store not awaited) and notifies.
    Q_INVOKABLE void setString(const QString &key, const QString &value);
    /// Stores a number (cache at once, store not awaited) and notifies.
    Q_INVOKABLE void setDouble(const QString &key, double value);
    /// Removes a key (cache at once, store not awaited) and notifies.
    Q_INVOKABLE void remove(const QString &key);

    /// Stores the three server values ("apiBaseUrl", "authClientId", "authIssuer", in this order),
    /// notifies once, and, when the client is now on premise, switches the hosted services off.
    /// A URL that is not https (loopback hosts excepted) is refused with ServerConfigError
    /// InsecureUrl before anything changes. serverConfigAboutToChange() precedes a real change.
    /// The values apply at once; the task completes when the platform store has written and
    /// synced all three, and throws ServerConfigError WriteFailed when it has not.
    QCoro::Task<void> saveServerConfig(const QString &apiBaseUrl, const QString &clientId, const QString &issuer);
    /// Removes the three server values (the built-in ones apply again) and notifies once; the hosted
    /// services are not touched. Completes and fails as saveServerConfig() does.
    QCoro::Task<void> clearServerConfig();

    /// The name of a theme mode as it is stored: "system", "light" or "dark".
    static QString themeModeName(ThemeMode mode);

signals:
    /// The language changed.
    void localeNameChanged();
    /// The theme mode changed.
    void themeModeChanged();
    /// The API base URL changed.
    void apiBaseUrlChanged();
    /// The client id changed.
    void authClientIdChanged();
    /// The issuer changed.
    void authIssuerChanged();
    /// Whether a custom server is configured changed.
    void isCustomServerConfiguredChanged();
    /// Whether the client is on premise changed.
    void isOnPremiseChanged();
    /// Emitted by the server-configuration writes just before a new issuer, client id or API
    /// base URL takes effect (never when the values stay the same), so the session can sign out
    /// locally while the old values still hold: a token never reaches a server it was not issued for.
    void serverConfigAboutToChange();

private:
    /// What the properties showed last, so that only real changes are signalled.
    struct Shown {
        QString localeName;
        ThemeMode themeMode = ThemeMode::System;
        QString apiBaseUrl;
        QString authClientId;
        QString authIssuer;
        bool isCustomServerConfigured = false;
        bool isOnPremise = false;
    };
    Shown current() const;
    void announce();
    void announceServerChange(const QString &apiBaseUrl, const QString &clientId, const QString &issuer);

    std::shared_ptr<PreferencesCache> m_cache;
    std::shared_ptr<HostedServices> m_hosted;
    Shown m_shown;
    /// While the three server values are written together, listeners hear of them once, at the end.
    bool m_batching = false;
};

/// The process's preferences cache; tests override it with one over a fake store.
extern const state::Provider<std::shared_ptr<PreferencesCache>> preferencesCacheProvider;
/// The one AppSettings over the preferences cache, for the whole run.
extern const state::NotifierProvider<AppSettings> appSettingsProvider;

}  // namespace dorvo::shell
