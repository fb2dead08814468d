/*
 * Answers questions about language, theme and server from the preferences cache, and turns the
 * cache's one change signal into a signal per shown value. The getters keep no copy: each reads
 * the cache and falls back to a built-in default. A write goes to the cache, whose valueChanged
 * leads to announce(), which compares a fresh snapshot with the last one. Saving or clearing the
 * server handles three keys as one step: warn, write all three, announce once, then hand back a
 * task that waits for the store.
 */
#include "dorvo/shell/app_settings.h"

#include "dorvo/shell/app_constants.h"
#include "dorvo/shell/language_codes.h"
#include "dorvo/shell/server_urls.h"

#include <vector>

namespace dorvo::shell {

namespace {

// These are the keys under which values are already stored; with a renamed key the old value would
// no longer be found and the default would apply.
const QString kLanguage = QStringLiteral("language");
const QString kThemeMode = QStringLiteral("themeMode");
const QString kApiBaseUrl = QStringLiteral("apiBaseUrl");
const QString kAuthClientId = QStringLiteral("authClientId");
const QString kAuthIssuer = QStringLiteral("authIssuer");

// In this order: the first whose language code matches wins.
const QStringList kSupportedLanguages = {QStringLiteral("de"), QStringLiteral("en")};

// Waits for the store's writes in order, after the settings have done everything else: the
// settings object may be gone by then, so it is not touched here.
QCoro::Task<void> keptByStore(std::vector<QCoro::Task<void>> writes)
{
    try {
        // The writes are already started; waiting in order means the first failure ends the loop
        // and supplies the error text, while later writes go on unwatched.
        for (QCoro::Task<void> &write : writes)
            co_await write;
    } catch (const PreferencesStoreError &error) {
        throw ServerConfigError(ServerConfigError::Kind::WriteFailed, error.what());
    }
}

QCoro::Task<void> refused(QString url)
{
    throw ServerConfigError(ServerConfigError::Kind::InsecureUrl,
                            "server URL refused (https only, except on this machine): " + url.toStdString());
    // Never reached, but it makes the function a coroutine, so the throw lands in the returned
    // task and reaches the caller when it awaits, not from the call itself.
    co_return;
}

}  // namespace

AppSettings::AppSettings(std::shared_ptr<PreferencesCache> cache, QObject *parent)
    : AppSettings(std::move(cache), nullptr, parent)
{
}

AppSettings::AppSettings(std::shared_ptr<PreferencesCache> cache, std::shared_ptr<HostedServices> hosted,
                         QObject *parent)
    : state::NotifierBase(parent), m_cache(std::move(cache)), m_hosted(std::move(hosted))
{
    // Taken before the connection, so that the first announce() has real values to compare with.
    m_shown = current();
    connect(m_cache.get(), &PreferencesCache::valueChanged, this, &AppSettings::announce);
}

QCoro::Task<void> AppSettings::saveServerConfig(const QString &apiBaseUrl, const QString &clientId,
                                                const QString &issuer)
{
    // Both addresses are checked before anything changes, so a refused issuer also leaves a good
    // API address unsaved.
    for (const QString &url : {apiBaseUrl, issuer}) {
        if (!isAllowedServerUrl(url))
            return refused(url);
    }
    // Must precede the writes: it compares the new values with those still in the cache.
    announceServerChange(apiBaseUrl, clientId, issuer);
    std::vector<QCoro::Task<void>> writes;
    // Each write makes the cache emit valueChanged at once, which calls announce(); without the
    // flag listeners would see the new API address beside the old issuer.
    m_batching = true;
    writes.push_back(m_cache->writeString(kApiBaseUrl, apiBaseUrl));
    writes.push_back(m_cache->writeString(kAuthClientId, clientId));
    writes.push_back(m_cache->writeString(kAuthIssuer, issuer));
    m_batching = false;
    announce();
    // Judged on the values just written, so it has to follow them.
    if (isOnPremise() && m_hosted)
        m_hosted->switchOff();
    return keptByStore(std::move(writes));
}

QCoro::Task<void> AppSettings::clearServerConfig()
{
    const DeploymentConfig &production = AppConstants::production();
    // After the removals the getters fall back to production, so these are the values to come.
    announceServerChange(production.apiBaseUrl(), production.authClientId(), production.authIssuer());
    std::vector<QCoro::Task<void>> writes;
    m_batching = true;
    writes.push_back(m_cache->writeRemoval(kApiBaseUrl));
    writes.push_back(m_cache->writeRemoval(kAuthClientId));
    writes.push_back(m_cache->writeRemoval(kAuthIssuer));
    m_batching = false;
    announce();
    return keptByStore(std::move(writes));
}

void AppSettings::announceServerChange(const QString &apiBaseUrl, const QString &clientId, const QString &issuer)
{
    if (apiBaseUrl != this->apiBaseUrl() || clientId != authClientId() || issuer != authIssuer())
        emit serverConfigAboutToChange();
}

QString AppSettings::localeName() const
{
    const std::optional<QString> stored = m_cache->getString(kLanguage);
    if (!stored)
        return kSupportedLanguages.first();
    // The stored text is compared with the canonical form of each supported code; a text that
    // matches neither gives "de", as does a missing one.
    for (const QString &language : kSupportedLanguages) {
        if (canonicalLanguageCode(language) == *stored)
            return language;
    }
    return kSupportedLanguages.first();
}

QLocale AppSettings::locale() const
{
    return QLocale(localeName());
}

AppSettings::ThemeMode AppSettings::themeMode() const
{
    const std::optional<QString> stored = m_cache->getString(kThemeMode);
    for (ThemeMode mode : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark}) {
        if (stored && *stored == themeModeName(mode))
            return mode;
    }
    return ThemeMode::System;
}

QString AppSettings::themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

QString AppSettings::apiBaseUrl() const
{
    // Only a missing key falls back; a stored empty text is returned as it is.
    return m_cache->getString(kApiBaseUrl).value_or(AppConstants::production().apiBaseUrl());
}

QString AppSettings::authClientId() const
{
    return m_cache->getString(kAuthClientId).value_or(AppConstants::production().authClientId());
}

QString AppSettings::authIssuer() const
{
    return m_cache->getString(kAuthIssuer).value_or(AppConstants::production().authIssuer());
}

bool AppSettings::isCustomServerConfigured() const
{
    const DeploymentConfig &production = AppConstants::production();
    // Compares the values in effect, not whether keys are stored: saving exactly production's
    // values still counts as not custom.
    return !(apiBaseUrl() == production.apiBaseUrl() && authClientId() == production.authClientId() &&
             authIssuer() == production.authIssuer());
}

bool AppSettings::isOnPremise() const
{
    const DeploymentConfig &production = AppConstants::production();
    const QString issuer = authIssuer();
    const QString clientId = authClientId();
    const QString apiUrl = apiBaseUrl();
    // Each value on its own may be production or development: a mix of both is not on premise.
    const bool builtInIssuer = issuer == production.authIssuer() || issuer == AppConstants::developmentAuthIssuer();
    const bool builtInClient =
        clientId == production.authClientId() || clientId == AppConstants::developmentAuthClientId();
    const bool builtInApi = apiUrl == production.apiBaseUrl() || apiUrl == AppConstants::developmentApiBaseUrl();
    // One value found in neither set is enough: a development issuer with production's client and
    // a foreign API address is on premise.
    return !(builtInIssuer && builtInClient && builtInApi);
}

std::optional<QString> AppSettings::getString(const QString &key) const
{
    return m_cache->getString(key);
}

std::optional<double> AppSettings::getDouble(const QString &key) const
{
    return m_cache->getDouble(key);
}

void AppSettings::setString(const QString &key, const QString &value)
{
    m_cache->setString(key, value);
}

void AppSettings::setDouble(const QString &key, double value)
{
    m_cache->setDouble(key, value);
}

void AppSettings::remove(const QString &key)
{
    m_cache->remove(key);
}

AppSettings::Shown AppSettings::current() const
{
    return {localeName(), themeMode(), apiBaseUrl(), authClientId(), authIssuer(), isCustomServerConfigured(),
            isOnPremise()};
}

void AppSettings::announce()
{
    if (m_batching)
        return;
    // The snapshot is replaced before any signal goes out. A change from light to dark emits
    // themeModeChanged and stateChanged; writing the same value again emits stateChanged alone.
    const Shown before = std::exchange(m_shown, current());
    if (before.localeName != m_shown.localeName)
        emit localeNameChanged();
    if (before.themeMode != m_shown.themeMode)
        emit themeModeChanged();
    if (before.apiBaseUrl != m_shown.apiBaseUrl)
        emit apiBaseUrlChanged();
    if (before.authClientId != m_shown.authClientId)
        emit authClientIdChanged();
    if (before.authIssuer != m_shown.authIssuer)
        emit authIssuerChanged();
    if (before.isCustomServerConfigured != m_shown.isCustomServerConfigured)
        emit isCustomServerConfiguredChanged();
    if (before.isOnPremise != m_shown.isOnPremise)
        emit isOnPremiseChanged();
    // Every write reaches the listeners, as a change notifier's writers notify after each write.
    emit stateChanged();
}

// Running this function before the cache is installed throws, so the settings cannot be created
// earlier either.
const state::Provider<std::shared_ptr<PreferencesCache>> preferencesCacheProvider(
    QStringLiteral("preferencesCacheProvider"), [](state::Ref) { return preferencesCache(); },
    state::Lifetime::KeepAlive);

const state::NotifierProvider<AppSettings> appSettingsProvider(
    QStringLiteral("appSettingsProvider"),
    [](state::Ref ref) {
        return std::make_unique<AppSettings>(ref.watch(preferencesCacheProvider), ref.watch(hostedServicesProvider));
    },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::shell

#include "dorvo/shell/moc_app_settings.cpp"
