/*
 * Feeds the settings menu from a state container: whether the user is an admin, whether the app
 * runs on premise, and four links. connectToContainer subscribes to one provider for each of the
 * three, and the subscriptions write through setters that signal only on a real change. Without a
 * container, the same setters put back the empty values. Opening a store page stands apart and
 * uses none of this state.
 */
#include "dorvo/shell/settings/layout/settings_menu_model.h"

#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/desktop/desktop_actions.h>
#include <dorvo/shell/desktop/desktop_services.h>
#include <dorvo/shell/remote_config.h>
#include <dorvo/shell/session/current_user_details.h>
#include <dorvo/ui_kit/toast_presenter.h>
#include <dorvo/ui_kit/toast_service.h>

#include <QQmlEngine>

#include <stdexcept>

namespace dorvo::shell {

// True means the system accepted the link. A link that openableLink refuses and one the system
// cannot open are both thrown, so one handler logs them and both end in the toast with the
// caller's failureText.
bool openStorePage(const QString &link, const QString &failureText)
{
    try {
        const std::optional<QUrl> url = openableLink(link);
        if (!url)
            throw std::runtime_error("the store link was refused");
        if (!desktopServices().openUrl(*url))
            throw std::runtime_error("the system could not open the store link");
        return true;
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Failed to open store page"), LogError(error));
    }
    ui_kit::showErrorToast(ui_kit::ToastService::shared()->presenter(), failureText);
    return false;
}

SettingsMenuModel::SettingsMenuModel(QObject *parent) : QObject(parent) {}

SettingsMenuModel::~SettingsMenuModel() = default;

void SettingsMenuModel::setContainer(state::Container *container)
{
    if (!m_container.set(container))
        return;
    emit containerChanged();
    m_container.reattach();
}

void SettingsMenuModel::componentComplete()
{
    m_container.complete(this);
}

void SettingsMenuModel::connectToContainer()
{
    // The old subscriptions go first, so that a former container no longer writes into the model
    // once another one, or none, is set.
    m_user = {};
    m_settings = {};
    m_config = {};
    if (!m_container) {
        setIsAdmin(false);
        setIsOnPremise(false);
        setLinks({}, {}, {}, {});
        return;
    }
    m_user = m_container->listen(
        currentUserDetailsProvider,
        [this](CurrentUserDetailsNotifier *const &details) {
            // While there are no user details, the user counts as not an admin.
            setIsAdmin(details->state() && details->state()->role() == api::UserRole::ADMIN);
        },
        true);
    m_settings = m_container->listen(
        appSettingsProvider, [this](AppSettings *const &settings) { setIsOnPremise(settings->isOnPremise()); }, true);
    m_config = m_container->listen(
        configProvider,
        [this](ConfigNotifier *const &config) {
            const UrlConfigModel &urls = config->state().urlConfig->value();
            setLinks(urls.privacyPolicy, urls.termsAndConditions, urls.appStore, urls.playStore);
        },
        true);
}

void SettingsMenuModel::setIsAdmin(bool value)
{
    if (m_isAdmin == value)
        return;
    m_isAdmin = value;
    emit isAdminChanged();
}

void SettingsMenuModel::setIsOnPremise(bool value)
{
    if (m_isOnPremise == value)
        return;
    m_isOnPremise = value;
    emit isOnPremiseChanged();
}

void SettingsMenuModel::setLinks(const QString &privacy, const QString &terms, const QString &appStore,
                                 const QString &playStore)
{
    if (m_privacyPolicyUrl == privacy && m_termsUrl == terms && m_appStoreUrl == appStore
        && m_playStoreUrl == playStore)
        return;
    // All four links are stored before the single signal, so a handler never sees new links mixed
    // with old ones. If only the terms link differs, linksChanged still goes out once for the
    // whole set.
    m_privacyPolicyUrl = privacy;
    m_termsUrl = terms;
    m_appStoreUrl = appStore;
    m_playStoreUrl = playStore;
    emit linksChanged();
}

}  // namespace dorvo::shell

#include "dorvo/shell/settings/layout/moc_settings_menu_model.cpp"
