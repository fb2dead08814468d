#pragma once

#include "dorvo/shell/routing/app_routes.h"

#include <dorvo/router/router.h>
#include <dorvo/router/router_provider.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace dorvo::shell {

/// The app's router (built by buildAppRouter once installAppRouter has run).
using router::routerProvider;

/// What the guard knows besides the navigation: the three inputs it mirrors and the location it
/// left for the no-connection page.
struct RouteGuardState {
    bool isLoggedIn = false;
    bool isOnline = true;
    bool hasConnectionError = false;
    /// The matched location the guard left for "/no-connection", none when there is none.
    std::optional<QString> returnLocation{};
};

/// The global redirect: sends a signed-out user to the login screen and back, parks an offline
/// client on the no-connection page, pins a connection error to the error page and lets the
/// set-up link reach its own route only. None lets the navigation happen.
std::optional<QString> appRedirectGuard(const router::RouteState &state, RouteGuardState &guard);

/// The redirect target of a login location, when it is a local absolute path ("/chat?id=1"):
/// no scheme, no host, not "//".
bool isSafeRedirectTarget(const QString &target);

/// A location as logs and breadcrumbs may carry it: its path alone (a query may hold secrets).
QString loggableLocation(const QString &location);

/// The root navigator's key: where windows and sheets of the whole app open. The root view sets
/// its context (the router's view) once it exists.
class NavigatorKey : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("NavigatorKey comes from routerNavigatorKeyProvider")
    /// "routerKey".
    Q_PROPERTY(QString debugLabel READ debugLabel CONSTANT)
    /// The item of the root navigator, or null while there is none.
    Q_PROPERTY(QQuickItem *context READ context WRITE setContext NOTIFY contextChanged)

public:
    explicit NavigatorKey(QString debugLabel, QObject *parent = nullptr);

    QString debugLabel() const { return m_debugLabel; }
    QQuickItem *context() const { return m_context; }
    void setContext(QQuickItem *context);

signals:
    void contextChanged();

private:
    QString m_debugLabel;
    QPointer<QQuickItem> m_context;
};

/// The root navigator's key (debug label "routerKey"); lives for the whole run.
extern const state::Provider<std::shared_ptr<NavigatorKey>> routerNavigatorKeyProvider;

/// The window width the routes decide by ("/" is the side-bar page on narrow windows only). The
/// root view writes it; a change across the tablet breakpoint runs the redirects again.
class RouterWindowNotifier : public state::Notifier<double> {
public:
    using Notifier::Notifier;
    void setWidth(double width) { setState(width); }
    bool isTabletOrSmaller() const;

protected:
    double build() override { return 0.0; }
};

/// The window width for the routes; lives for the whole run.
extern const state::NotifierProvider<RouterWindowNotifier> routerWindowProvider;

/// Builds the app's router in the container of `ref`: initial location "/login", the route table,
/// the guard fed by the sign-in, connection-error and connectivity providers (listened to, so a
/// change re-runs the guard without building a new router), the crash reporter's navigation
/// breadcrumbs and the knowledge folder history kept in step with the location.
std::shared_ptr<router::Router> buildAppRouter(state::Ref ref);

/// Makes routerProvider build the app's router (the entry point calls it before the first read).
void installAppRouter();

}  // namespace dorvo::shell
