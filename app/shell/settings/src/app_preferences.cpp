/*
 * Shows the theme mode and language from the app settings and writes the user's choices back.
 * Values flow in one direction: a setter checks the choice and stores it in AppSettings, and the
 * subscription made in connectToContainer passes what the settings hold to show. The setters leave
 * the shown values alone, so the settings remain the single source.
 */
#include "dorvo/shell/settings/app_preferences.h"

#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/texts.h>

#include <QQmlEngine>

namespace dorvo::shell {

namespace {

const QString kThemeMode = QStringLiteral("themeMode");
const QString kLanguage = QStringLiteral("language");

}  // namespace

AppPreferences::AppPreferences(QObject *parent) : QObject(parent) {}

AppPreferences::~AppPreferences() = default;

// Built with the same themeModeName that connectToContainer uses for display, so a mode accepted
// by setThemeMode has the same spelling as the one shown.
const QStringList &AppPreferences::themeModes()
{
    static const QStringList modes{AppSettings::themeModeName(AppSettings::ThemeMode::System),
                                   AppSettings::themeModeName(AppSettings::ThemeMode::Light),
                                   AppSettings::themeModeName(AppSettings::ThemeMode::Dark)};
    return modes;
}

void AppPreferences::setContainer(state::Container *container)
{
    if (!m_container.set(container))
        return;
    emit containerChanged();
    m_container.reattach();
}

void AppPreferences::componentComplete()
{
    m_container.complete(this);
}

void AppPreferences::connectToContainer()
{
    m_settings = {};
    // Without a container the last shown values stay as they are.
    if (!m_container)
        return;
    m_settings = m_container->listen(
        appSettingsProvider,
        [this](AppSettings *const &settings) {
            show(AppSettings::themeModeName(settings->themeMode()), settings->localeName());
        },
        true);
}

void AppPreferences::show(const QString &themeMode, const QString &language)
{
    // Each value is compared and signalled by itself, so a change of language does not disturb
    // bindings on the theme mode.
    if (m_themeMode != themeMode) {
        m_themeMode = themeMode;
        emit themeModeChanged();
    }
    if (m_language != language) {
        m_language = language;
        emit languageChanged();
    }
}

void AppPreferences::setThemeMode(const QString &mode)
{
    // A mode outside themeModes is ignored without a signal, which keeps unknown text out of the
    // stored settings.
    if (!m_container || !themeModes().contains(mode))
        return;
    m_container->read(appSettingsProvider)->setString(kThemeMode, mode);
}

void AppPreferences::setLanguage(const QString &code)
{
    if (!m_container || !supportedLanguages().contains(code))
        return;
    m_container->read(appSettingsProvider)->setString(kLanguage, code);
}

}  // namespace dorvo::shell

#include "dorvo/shell/settings/moc_app_preferences.cpp"
