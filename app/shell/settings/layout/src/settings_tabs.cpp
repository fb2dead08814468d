/*
 * Supplies the tabs of a settings page and keeps track of the controller that drives them.
 * settingsTabsProvider describes the tabs by a count and a label function; SettingsTabsHandle
 * follows that description for the page it is given and raises its generation when it changes. The
 * controller travels separately through SettingsTabControllerNotifier, which drops it when it is
 * destroyed.
 */
#include "dorvo/shell/settings/layout/settings_tabs.h"

#include <dorvo/shell/app_localizations.h>

#include <QQmlEngine>

namespace dorvo::shell {

QStringList peopleSettingsTabs(const AppLocalizations &texts)
{
    return {texts.peopleTabMembers(), texts.peopleTabGroups()};
}

const state::ProviderFamily<std::optional<SettingsTabs>, SettingsPageEnum> settingsTabsProvider(
    QStringLiteral("settingsTabsProvider"), [](state::Ref, const SettingsPageEnum &page) -> std::optional<SettingsTabs> {
        // The count must equal the number of labels that peopleSettingsTabs returns.
        if (page == SettingsPageEnum::people)
            return SettingsTabs{2, &peopleSettingsTabs};
        return std::nullopt;
    });

SettingsTabControllerNotifier::SettingsTabControllerNotifier(SettingsPageEnum) {}

void SettingsTabControllerNotifier::setController(QObject *controller)
{
    if (controller == state())
        return;
    // The former controller is no longer watched; otherwise its later destruction would clear the
    // controller set here.
    disconnect(m_destroyed);
    if (controller) {
        // A page that is left destroys its controller; readers then see none, never a dangling one.
        m_destroyed = connect(controller, &QObject::destroyed, this, [this] {
            disconnect(m_destroyed);
            setState(nullptr);
        });
    }
    setState(controller);
}

const state::NotifierProviderFamily<SettingsTabControllerNotifier, SettingsPageEnum> settingsTabControllerProvider(
    QStringLiteral("settingsTabControllerProvider"));

SettingsTabsHandle::SettingsTabsHandle(QObject *parent) : QObject(parent) {}

SettingsTabsHandle::~SettingsTabsHandle() = default;

void SettingsTabsHandle::setContainer(state::Container *container)
{
    if (!m_container.set(container))
        return;
    emit containerChanged();
    m_container.reattach();
}

void SettingsTabsHandle::setPage(const QString &page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit pageChanged();
    // Before completion the name is only stored, so setting page and container in either order
    // does not subscribe too early.
    if (m_container.isComplete())
        listen();
}

void SettingsTabsHandle::componentComplete()
{
    m_container.complete(this);
}

void SettingsTabsHandle::listen()
{
    // Holds the old subscription until this function returns, so it is released only after the new
    // one exists.
    state::Subscription previous = std::move(m_subscription);
    m_subscription = {};
    const std::optional<SettingsPageEnum> page = settingsPageFromName(m_page);
    if (!m_container || !page) {
        show(std::nullopt);
        return;
    }
    m_subscription = m_container->listen(
        settingsTabsProvider(*page), [this](const std::optional<SettingsTabs> &tabs) { show(tabs); }, true);
}

void SettingsTabsHandle::show(std::optional<SettingsTabs> tabs)
{
    // Going from people to personal turns two tabs into none and raises the generation by one;
    // going on from personal to usage compares none with none and changes nothing.
    if (m_tabs == tabs)
        return;
    m_tabs = tabs;
    // Raised before the signal, because count and generation share tabsChanged and must be read as
    // a pair.
    ++m_generation;
    emit tabsChanged();
}

QStringList SettingsTabsHandle::labels(AppTexts *texts) const
{
    if (!texts || !m_tabs || !m_tabs->labels)
        return {};
    return m_tabs->labels(texts->localizations());
}

}  // namespace dorvo::shell

#include "dorvo/shell/settings/layout/moc_settings_tabs.cpp"
