#pragma once

#include "dorvo/shell/routing/app_router.h"

#include <dorvo/state/container.h>
#include <dorvo/state/qml_container_slot.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace dorvo::shell {

/// The app's router for views: the router itself (for the router's view), the window width the
/// routes decide by, and the go operations. It reaches the router through the container set for
/// the QML engine once the element is complete.
class AppNavigation : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container to take the router from; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY routerChanged)
    /// The app's router, null until the element is complete.
    Q_PROPERTY(dorvo::router::Router *router READ router NOTIFY routerChanged)
    /// The root navigator's key, null until the element is complete.
    Q_PROPERTY(dorvo::shell::NavigatorKey *navigatorKey READ navigatorKey NOTIFY routerChanged)
    /// The window width the routes decide by; the root view binds it to the window's width.
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)

public:
    explicit AppNavigation(QObject *parent = nullptr);
    ~AppNavigation() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);
    router::Router *router() const { return m_router.get(); }
    NavigatorKey *navigatorKey() const { return m_key.get(); }
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);

    void classBegin() override {}
    void componentComplete() override;

    // The go operations; an empty text stands for an absent parameter.
    Q_INVOKABLE void goToLogin(const QString &email = {}, const QString &redirectUrl = {});
    Q_INVOKABLE void goToHome(const QString &id = {});
    Q_INVOKABLE void goToChat(const QString &threadId = {});
    Q_INVOKABLE void goToFocusRoomChat(const QString &focusRoomId, const QString &threadId = {});
    Q_INVOKABLE void goToFocusRooms();
    Q_INVOKABLE void goToChatTools();
    Q_INVOKABLE void goToKnowledgeTools();
    Q_INVOKABLE void goToSubscription();
    Q_INVOKABLE void goToSettings();
    Q_INVOKABLE void goToPersonalSettings();
    Q_INVOKABLE void goToPreferencesSettings();
    Q_INVOKABLE void goToPeopleSettings();
    Q_INVOKABLE void goToTeamspacesSettings();
    Q_INVOKABLE void goToDeveloper();

    /// The settings page of a location, by its name ("personal", "settingsOverview").
    Q_INVOKABLE QString settingsPageFromPath(const QString &location) const;
    /// The new-tool form's prefill from a route's query map: name, url, description (absent keys
    /// left out) and headers, a list of {name, value}.
    Q_INVOKABLE QVariantMap newToolPrefill(const QVariantMap &query) const;

signals:
    void routerChanged();
    void windowWidthChanged();

private:
    void acquire();
    void pushWidth();

    state::QmlContainerSlot m_container{[this] { acquire(); }};
    std::shared_ptr<router::Router> m_router;
    std::shared_ptr<NavigatorKey> m_key;
    double m_windowWidth = 0.0;
};

}  // namespace dorvo::shell
