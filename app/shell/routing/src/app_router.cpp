/*
 * Decides where a navigation may lead and builds the router that asks. buildAppRouter fills one
 * RouteGuardState from the providers and shares it between the redirect and the listeners; a
 * listener writes the changed input and then refreshes the router, so appRedirectGuard judges the
 * current location again. A second path starts at locationChanged, which leaves a breadcrumb and
 * creates the knowledge history on the first visit to its page.
 */
#include "dorvo/shell/routing/app_router.h"

#include <dorvo/knowledge/kb_navigation.h>
#include <dorvo/router/uri.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/shell/crash_reporting.h>
#include <dorvo/shell/current_user.h>
#include <dorvo/shell/login/deployment_link.h>
#include <dorvo/shell/session/auth_notifier.h>
#include <dorvo/shell/session/critical_error.h>
#include <dorvo/shell/session/current_user_details.h>
#include <dorvo/state/container.h>
#include <dorvo/ui_kit/breakpoints.h>

#include <QPointer>
#include <QRegularExpression>
#include <QQmlEngine>

namespace dorvo::shell {

using router::RouteState;

namespace {

const QString kSetupScheme = QStringLiteral("ai.dorvo.app.setup");

}  // namespace

bool isSafeRedirectTarget(const QString &target)
{
    if (!target.startsWith(u'/') || target.startsWith(QLatin1String("//")))
        return false;
    const std::optional<router::Uri> uri = router::Uri::parse(target);
    return uri && uri->scheme().isEmpty() && uri->host().isEmpty();
}

QString loggableLocation(const QString &location)
{
    // Cuts at whichever of "?" and "#" comes first: "/chat?id=1#a" becomes "/chat".
    const qsizetype end = location.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return end < 0 ? location : location.left(end);
}

// The order of the rules is their priority: set-up link, offline, connection error, sign-in. Each
// rule that sends to a page lets that page itself through, or the redirect would lead to itself
// again and again. The call may change guard, as it stores and takes back the return location.
std::optional<QString> appRedirectGuard(const RouteState &state, RouteGuardState &guard)
{
    const QString &matched = state.matchedLocation;
    const QString login = LoginRoute{}.location();

    // Judged before the connection and sign-in rules, so a set-up link reaches its route while
    // offline or signed out too. With this scheme any other route ends at the login page.
    if (state.uri.scheme() == kSetupScheme) {
        if (matched == QLatin1String(SetupRoute::kPath))
            return std::nullopt;
        appLogger().warning(QStringLiteral("Unauthorized deep link access attempt to %1, redirecting to login page")
                                .arg(matched));
        return login;
    }

    const QString noConnection = NoConnectionRoute{}.location();
    if (!guard.isOnline) {
        if (matched == noConnection)
            return std::nullopt;
        // Reached only from other pages: a refresh while already on the no-connection page returns
        // above, so the stored location is never overwritten with "/no-connection".
        guard.returnLocation = matched;
        return noConnection;
    }
    // Back online, the stored location is taken out and cleared in one step, so it serves one
    // return. Opening the page while online with nothing stored leads to "/chat".
    if (matched == noConnection)
        return std::exchange(guard.returnLocation, std::nullopt).value_or(ChatRoute{}.location());

    const QString error = ErrorRoute{}.location();
    // While the error lasts even the login page gives way to "/error". Once it is cleared, the
    // error page leads to login, from where the sign-in rule below takes a signed-in user on.
    if (guard.hasConnectionError)
        return matched == error ? std::nullopt : std::optional(error);
    if (matched == error)
        return login;

    if (guard.isLoggedIn && matched == login) {
        const std::optional<QString> target = state.queryParameter(QStringLiteral("redirect-url"));
        // A target that fails the check counts like a missing one, and the user lands on the new
        // chat.
        if (target && isSafeRedirectTarget(*target)) {
            // Its query is left out of the log: it may be the new-tool form's headers.
            appLogger().info(QStringLiteral("User authenticated, redirecting to URL from query parameter: ")
                             + loggableLocation(*target));
            return *target;
        }
        appLogger().info(QStringLiteral("User is authenticated, redirecting to starting page"));
        return ChatRoute{}.location();
    }
    if (!guard.isLoggedIn && matched != login) {
        appLogger().info(QStringLiteral("User is not authenticated, redirecting to login"));
        // The whole location goes along as "redirect-url": a signed-out visit to "/chat?id=1"
        // opens login with that text, and the first guard run after sign-in returns it above. An
        // "email" in the query is also passed on by itself, so the form can prefill it.
        return LoginRoute{state.queryParameter(QStringLiteral("email")), state.uri.toString()}.location();
    }
    return std::nullopt;
}

NavigatorKey::NavigatorKey(QString debugLabel, QObject *parent) : QObject(parent), m_debugLabel(std::move(debugLabel))
{
}

void NavigatorKey::setContext(QQuickItem *context)
{
    // The pointer clears itself when the item is destroyed; contextChanged tells only of changes
    // made through this setter.
    if (m_context == context)
        return;
    m_context = context;
    emit contextChanged();
}

const state::Provider<std::shared_ptr<NavigatorKey>> routerNavigatorKeyProvider(
    QStringLiteral("routerNavigatorKeyProvider"),
    [](state::Ref) { return std::make_shared<NavigatorKey>(QStringLiteral("routerKey")); }, state::Lifetime::KeepAlive);

// Until a view has written a width the state is 0.0, which counts as narrow.
bool RouterWindowNotifier::isTabletOrSmaller() const { return ui_kit::isTabletOrSmaller(state()); }

const state::NotifierProvider<RouterWindowNotifier> routerWindowProvider(
    QStringLiteral("routerWindowProvider"), [](state::Ref) { return std::make_unique<RouterWindowNotifier>(); },
    state::Lifetime::KeepAlive);

namespace {

bool readOnline(state::Ref &ref)
{
    // A guess of online is put right by the connectivity listener in buildAppRouter, which parks
    // the client when the provider reports offline.
    try {
        return ref.read(hasConnectivityProvider);
    } catch (...) {
        // Not known yet: the start-up waits for it, and a guess of offline would park the client.
        return true;
    }
}

// How many pages the shown stack holds, shells followed into their active branch.
int shownDepth(const std::vector<router::Page> &stack)
{
    int depth = 0;
    for (const router::Page &page : stack) {
        ++depth;
        // Only the topmost page is followed, since a shell beneath another page is covered and
        // counts as one. A stack of one shell whose active branch holds two pages gives 1 + 2 = 3.
        // An index outside the branches adds nothing.
        if (page.isShell && &page == &stack.back() && page.branchIndex >= 0
            && page.branchIndex < int(page.branches.size()))
            depth += shownDepth(page.branches[page.branchIndex]);
    }
    return depth;
}

// The navigation observer of crash reporting: one breadcrumb per change of location, carrying
// paths only.
class NavigationBreadcrumbs {
public:
    explicit NavigationBreadcrumbs(state::Container *container) : m_container(container) {}

    void record(const router::Router &router)
    {
        const QString to = loggableLocation(router.location());
        const int depth = shownDepth(router.pages());
        // The action is worked out from the depth alone: 2 to 3 is a push, 3 to 2 a pop, and an
        // equal depth a replacement. The first location has nothing before it and counts as a
        // push.
        const QString action = !m_from ? QStringLiteral("didPush")
            : depth > m_depth          ? QStringLiteral("didPush")
            : depth < m_depth          ? QStringLiteral("didPop")
                                       : QStringLiteral("didReplace");
        // The container's reporter comes first; the app-wide one stands in when the container is
        // gone or has none.
        std::shared_ptr<CrashReporter> reporter = m_container ? m_container->read(crashReporterProvider) : nullptr;
        if (!reporter)
            reporter = appCrashReporter();
        if (reporter && reporter->isRunning()) {
            Breadcrumb crumb;
            crumb.category = QStringLiteral("navigation");
            crumb.type = QStringLiteral("navigation");
            crumb.level = CrashLevel::Info;
            crumb.timestamp = QDateTime::currentDateTimeUtc();
            if (m_from)
                crumb.data.emplace(QStringLiteral("from"), *m_from);
            crumb.data.emplace(QStringLiteral("to"), to);
            crumb.data.emplace(QStringLiteral("state"), action);
            reporter->addBreadcrumb(crumb);
        }
        // Remembered even when no reporter is running, so the first breadcrumb after it starts
        // names the right "from" and action.
        m_from = to;
        m_depth = depth;
    }

private:
    QPointer<state::Container> m_container;
    std::optional<QString> m_from;
    int m_depth = 0;
};

// The knowledge browser's folder history follows every location it did not go to itself once it
// exists, and its build records the location it starts on. Making it on the first visit of the
// knowledge route keeps the history in step from then on, also while no knowledge view holds it.
void keepKnowledgeHistory(const router::Router &router, state::Container &container)
{
    // The path must match exactly: "/knowledge/tools" and a file's page do not create the history.
    if (router.uri().path() != QLatin1String(KnowledgeRouteArgs::kPath))
        return;
    if (!container.exists(knowledge::kbNavigationProvider))
        container.read(knowledge::kbNavigationProvider);
}

}  // namespace

std::shared_ptr<router::Router> buildAppRouter(state::Ref ref)
{
    const std::shared_ptr<NavigatorKey> key = ref.watch(routerNavigatorKeyProvider);
    Q_UNUSED(key);
    state::Container *container = &ref.container();

    // Shared because the redirect and the listeners outlive this function and must see the same
    // values. It is filled before the router exists, so the first redirect already judges by the
    // real state.
    auto guard = std::make_shared<RouteGuardState>();
    guard->isLoggedIn = ref.read(isLoggedInProvider);
    guard->isOnline = readOnline(ref);
    auto connectionError = std::make_shared<std::optional<CriticalError>>(ref.read(connectionErrorProvider)->state());
    guard->hasConnectionError = connectionError->has_value();
    QPointer<RouterWindowNotifier> window = ref.read(routerWindowProvider);
    // Holds the side of the breakpoint last seen, for the width listener to compare with.
    auto narrow = std::make_shared<bool>(window->isTabletOrSmaller());

    AppRouteInputs inputs;
    inputs.isTabletOrSmaller = [window] { return !window || window->isTabletOrSmaller(); };
    // Asked anew each time a route's redirect runs, so a changed role or deployment counts from
    // the next run on. Without loaded user details the answer is false.
    inputs.isAdmin = [container] {
        const CurrentUserDetailsNotifier *details = container->read(currentUserDetailsProvider);
        return details && details->state() && details->state()->role() == api::UserRole::ADMIN;
    };
    inputs.isOnPremise = [container] { return container->read(appSettingsProvider)->isOnPremise(); };
    inputs.applyDeployment = [container](const std::optional<QString> &deployment) {
        return applyDeploymentFromLink(*container->read(pendingDeploymentProvider), deployment);
    };

    router::RouterConfig config;
    config.routes = appRoutes(inputs);
    config.initialLocation = LoginRoute{}.location();
    config.redirect = [guard](const RouteState &state) { return appRedirectGuard(state, *guard); };
    config.log = [](const QString &message) { appLogger().debug(message); };
    auto router = std::make_shared<router::Router>(std::move(config));
    // Views reach it through properties; the container owns it.
    QQmlEngine::setObjectOwnership(router.get(), QQmlEngine::CppOwnership);
    // The listeners hold this handle instead of the shared pointer, so they do not keep the router
    // alive, and they skip the refresh once it is gone.
    QPointer<router::Router> routerHandle = router.get();

    // The guard's inputs are listened to, not watched: a change re-runs the guard on the current
    // location and never builds a new router.
    ref.listen(isLoggedInProvider, [guard, routerHandle](const bool &loggedIn) {
        if (guard->isLoggedIn == loggedIn)
            return;
        // Must be written before the refresh, as the guard reads it during that call. The other
        // listeners keep the same order.
        guard->isLoggedIn = loggedIn;
        if (routerHandle)
            routerHandle->refresh();
    });
    ref.listen(connectionErrorProvider,
               [guard, connectionError, routerHandle](ConnectionErrorNotifier *const &notifier) {
                   // Compares the whole error and not just its presence, so one error replacing
                   // another also re-runs the redirects although hasConnectionError stays true.
                   if (*connectionError == notifier->state())
                       return;
                   *connectionError = notifier->state();
                   guard->hasConnectionError = connectionError->has_value();
                   if (routerHandle)
                       routerHandle->refresh();
               });
    ref.listen(hasConnectivityProvider, [guard, routerHandle](const bool &online) {
        if (guard->isOnline == online)
            return;
        guard->isOnline = online;
        if (routerHandle)
            routerHandle->refresh();
    });
    ref.listen(routerWindowProvider, [narrow, routerHandle](RouterWindowNotifier *const &notifier) {
        // Resizing within one side of the breakpoint changes no route's answer, so only a crossing
        // costs a refresh.
        if (*narrow == notifier->isTabletOrSmaller())
            return;
        *narrow = notifier->isTabletOrSmaller();
        if (routerHandle)
            routerHandle->refresh();
    });

    // The router reports a location from a queued call of its own, so this runs after the code
    // that navigated, and before whatever that code queued after navigating.
    auto breadcrumbs = std::make_shared<NavigationBreadcrumbs>(container);
    QPointer<state::Container> containerHandle = container;
    // The router is also the context object, so the connection ends with it. Capturing the shared
    // pointer here would make the router own itself and never be freed.
    const QMetaObject::Connection onLocation = QObject::connect(
        router.get(), &router::Router::locationChanged, router.get(), [routerHandle, breadcrumbs, containerHandle] {
            if (!routerHandle)
                return;
            breadcrumbs->record(*routerHandle);
            if (containerHandle)
                keepKnowledgeHistory(*routerHandle, *containerHandle);
        });
    // A view may still hold the router after the provider is disposed; cutting the connection
    // stops it from leaving breadcrumbs and touching the knowledge history from then on.
    ref.onDispose([onLocation] { QObject::disconnect(onLocation); });
    return router;
}

// Only registers the function; no provider is read and no router built until routerProvider is.
void installAppRouter() { router::installRouterBuilder(&buildAppRouter); }

}  // namespace dorvo::shell

#include "dorvo/shell/routing/moc_app_router.cpp"
