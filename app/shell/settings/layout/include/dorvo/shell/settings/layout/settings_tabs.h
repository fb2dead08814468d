#pragma once

#include "dorvo/shell/settings/layout/settings_pages.h"

#include <dorvo/shell/app_texts.h>
#include <dorvo/shell/routing/app_routes.h>
#include <dorvo/state/container.h>
#include <dorvo/state/qml_container_slot.h>
#include <dorvo/state/element.h>
#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>
#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace dorvo::shell {

class AppLocalizations;

/// The tabs of a settings page: how many there are, and the function that makes their labels in
/// a language. Two values are equal when both parts are, so a layout keeps its tab controller for
/// as long as the page's tabs stay the same.
struct SettingsTabs {
    using Labels = QStringList (*)(const AppLocalizations &texts);

    int count = 0;
    Labels labels = nullptr;

    bool operator==(const SettingsTabs &) const = default;
};

/// The people page's tab labels: "Members" and "Groups".
QStringList peopleSettingsTabs(const AppLocalizations &texts);

/// The tabs of each settings page; none for a page without tabs (only the people page has them).
extern const state::ProviderFamily<std::optional<SettingsTabs>, SettingsPageEnum> settingsTabsProvider;

/// The tab controller of one settings page, or none: the settings layout writes it after each
/// frame, the page reads it. A controller that is destroyed leaves none behind, and its readers hear
/// of it. (The state is a plain pointer: a QPointer would already read null when the controller's
/// end is announced, so the change would go unnoticed.)
class SettingsTabControllerNotifier
    : public DORVO_QML_BASE(dorvo::state::NotifierBase, state::Notifier<QObject *>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through SettingsTabControllerHandle")
    /// The page's tab controller (a TabController of the UI kit), or null.
    Q_PROPERTY(QObject *controller READ controller NOTIFY stateChanged)

public:
    explicit SettingsTabControllerNotifier(SettingsPageEnum page = SettingsPageEnum::settingsOverview);

    QObject *controller() const { return state(); }
    /// Makes `controller` (null: none) the page's tab controller.
    Q_INVOKABLE void setController(QObject *controller);

protected:
    QObject *build() override { return nullptr; }

private:
    QMetaObject::Connection m_destroyed;
};

/// The tab controller of each settings page.
extern const state::NotifierProviderFamily<SettingsTabControllerNotifier, SettingsPageEnum>
    settingsTabControllerProvider;

/// A view's hold on the tab controller of one settings page, named by the page's value name.
class SettingsTabControllerHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase,
                            state::NotifierFamilyHandle<SettingsTabControllerNotifier, SettingsPageEnum>) {
    Q_OBJECT
    QML_ELEMENT
    /// The held notifier, or null.
    Q_PROPERTY(dorvo::shell::SettingsTabControllerNotifier *notifier READ notifier NOTIFY notifierChanged)
    /// The page's value name ("people"); a name that is no page's holds nothing new.
    Q_PROPERTY(QString page READ page WRITE setPage NOTIFY keyChanged)

public:
    explicit SettingsTabControllerHandle(QObject *parent = nullptr)
        : NotifierFamilyHandle(settingsTabControllerProvider, parent)
    {
    }
    QString page() const { return settingsPageName(key()); }
    void setPage(const QString &name)
    {
        if (const std::optional<SettingsPageEnum> page = settingsPageFromName(name))
            setKey(*page);
    }
};

/// A view's hold on the tabs of one settings page: their number and their labels.
class SettingsTabsHandle : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container to read; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// The page's value name ("people").
    Q_PROPERTY(QString page READ page WRITE setPage NOTIFY pageChanged)
    /// The number of tabs; 0 for a page without tabs.
    Q_PROPERTY(int count READ count NOTIFY tabsChanged)
    /// Changes whenever the page's tabs become other tabs (a new tab controller is due).
    Q_PROPERTY(int generation READ generation NOTIFY tabsChanged)

public:
    explicit SettingsTabsHandle(QObject *parent = nullptr);
    ~SettingsTabsHandle() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);
    QString page() const { return m_page; }
    void setPage(const QString &page);
    int count() const { return m_tabs ? m_tabs->count : 0; }
    int generation() const { return m_generation; }

    void classBegin() override {}
    void componentComplete() override;

    /// The tab labels in the language of `texts`; empty for a page without tabs.
    Q_INVOKABLE QStringList labels(dorvo::shell::AppTexts *texts) const;

signals:
    void containerChanged();
    void pageChanged();
    void tabsChanged();

private:
    void listen();
    void show(std::optional<SettingsTabs> tabs);

    state::QmlContainerSlot m_container{[this] { listen(); }};
    state::Subscription m_subscription;
    QString m_page;
    std::optional<SettingsTabs> m_tabs;
    int m_generation = 0;
};

}  // namespace dorvo::shell
