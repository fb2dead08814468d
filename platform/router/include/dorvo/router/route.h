#pragma once

#include "dorvo/router/uri.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace dorvo::router {

/// What a redirect (and a page) knows of a navigation.
struct RouteState {
    /// The whole location as navigated to, scheme and query included.
    Uri uri;
    /// The matched path with its parameters filled in, without the query; the path itself when
    /// no route matched.
    QString matchedLocation;
    /// The full path pattern of the innermost matched route ("/chat/fr/:frId"); empty when none.
    QString fullPath;
    /// The name of the innermost matched route; empty when none.
    QString name;
    /// The path parameters, decoded.
    QHash<QString, QString> pathParameters;

    /// The first value of the query parameter `key`, none when the query lacks it.
    std::optional<QString> queryParameter(const QString &key) const { return uri.queryValue(key); }
    /// The decoded path parameter `key`, empty when the route has none of that name.
    QString pathParameter(const QString &key) const { return pathParameters.value(key); }
};

/// Where a navigation should go instead, or none to let it happen. Redirects must not navigate.
using Redirect = std::function<std::optional<QString>(const RouteState &)>;

struct ShellBranch;

/// One node of the route tree, written declaratively:
///   Route{.name = "chat", .path = "chat", .redirect = ..., .routes = {...}}
/// A route with branches is a shell: it has no path of its own, shows its shell page around the
/// page of its active branch, and keeps one page stack per branch.
struct Route {
    /// Unique in the tree; the view picks the page (or the shell) by it.
    QString name{};
    /// The path pattern, relative to the parent's ("chat", ":fileId", "file/:fileId"); a leading
    /// slash is allowed on routes whose parent path is the root. Empty for a shell.
    QString path{};
    /// Runs after the global redirect for every location whose match passes this route.
    Redirect redirect{};
    /// A constant page key: pages of routes with the same key are one page, updated in place.
    /// Empty: the matched location is the key (a change of query alone updates the page).
    QString pageKey{};
    /// Child routes (their pages stack above this route's page).
    std::vector<Route> routes{};
    /// The branches of a shell; empty for a page route.
    std::vector<ShellBranch> branches{};
};

/// One branch of a shell route.
struct ShellBranch {
    /// The branch's routes.
    std::vector<Route> routes{};
    /// Where going to the branch for the first time (or resetting it) leads; empty: the path of
    /// its first route.
    QString initialLocation{};
};

/// A page of the router's stack, as a view shows it.
struct Page {
    /// Equal keys mean the same page: a view updates it in place instead of building it again.
    QString key;
    /// The route's (or shell's) name; empty for the error page.
    QString name;
    /// The navigation this page belongs to, with the route's own matched location and pattern.
    RouteState state;
    /// True for the error page of a location that did not resolve.
    bool isError = false;
    /// Why the location did not resolve (error page only).
    QString error;
    /// True for a shell page.
    bool isShell = false;
    /// The active branch of a shell page.
    int branchIndex = -1;
    /// Each branch's page stack (a shell page); a branch that was never shown is empty.
    std::vector<std::vector<Page>> branches;
};

/// How a router is built.
struct RouterConfig {
    /// The route tree's top level.
    std::vector<Route> routes;
    /// The first location.
    QString initialLocation = QStringLiteral("/");
    /// The global redirect (the guard), run before the routes' own on every location.
    Redirect redirect;
    /// Redirects in a row before the navigation ends on the error page.
    int redirectLimit = 5;
    /// Receives the router's debug messages ("going to /chat"); a location's query never
    /// appears in them, as queries may carry secrets.
    std::function<void(const QString &message)> log;
};

}  // namespace dorvo::router
