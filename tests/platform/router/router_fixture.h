/*
 * Supplies the router tests with one route configuration and a record of the redirects that ran.
 * The callbacks hold a pointer to the fixture and read its flags at each call, so a test can flip
 * a flag and then navigate or refresh to get another decision. The fixture therefore has to
 * outlive the routers made from it and must stay at its address. Tests call make(), or take
 * config() and adjust it before they build a router.
 */
#pragma once

#include "dorvo/router/router.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

namespace dorvo::router::testing {

/// A route tree shaped like the app's: a navigation shell with a chat branch (a root page with
/// child routes sharing one page key), a knowledge branch with a file child, and a nested
/// settings shell with one route per branch, one of them for administrators only; outside the
/// shell a login and a loop of redirects. The guard sends a signed-out user to the login page.
struct RouterFixture {
    // By default the user is signed in but no administrator, so /settings/people leads to
    // /settings until a test sets admin.
    bool signedIn = true;
    bool admin = false;
    // The guard and the home and people redirects write here; the loop and hop routes leave no
    // entry.
    QStringList calls;  // "guard <location>" / "<route> <location>", in call order

    RouterConfig config()
    {
        // The callbacks below capture this lambda by value, so they can still use it after
        // config() has returned.
        auto log = [this](const QString &who, const RouteState &state) {
            calls.append(who + u' ' + state.uri.toString());
        };
        RouterConfig config;
        // The guard sends a signed-in user on from here to /chat.
        config.initialLocation = QStringLiteral("/login");
        config.redirect = [this, log](const RouteState &state) -> std::optional<QString> {
            log(QStringLiteral("guard"), state);
            if (state.uri.scheme() == QLatin1String("ai.dorvo.app.setup") && state.matchedLocation != u"/setup")
                return QStringLiteral("/login");
            // The login page is exempt, or the guard would redirect it to itself. The whole
            // refused location is encoded into one parameter, query included: /knowledge?id=a
            // becomes /login?redirect-url=%2Fknowledge%3Fid%3Da.
            if (!signedIn && state.matchedLocation != u"/login")
                return buildLocation(QStringLiteral("/login"), {{QStringLiteral("redirect-url"), state.uri.toString()}});
            // The way back after signing in: redirect-url names the location refused earlier, and
            // /chat is used when there is none.
            if (signedIn && state.matchedLocation == u"/login")
                return state.queryParameter(QStringLiteral("redirect-url")).value_or(QStringLiteral("/chat"));
            return std::nullopt;
        };
        const auto toSettingsUnlessAdmin = [this, log](const RouteState &state) -> std::optional<QString> {
            log(QStringLiteral("people"), state);
            return admin ? std::nullopt : std::optional<QString>(QStringLiteral("/settings"));
        };
        const auto homeToChat = [log](const RouteState &state) -> std::optional<QString> {
            log(QStringLiteral("home"), state);
            // A parent's redirect also runs when one of its children is the target. Without this
            // check /chat would be redirected to itself, and /chat/tools could not be reached.
            if (state.fullPath != u"/")
                return std::nullopt;
            return buildLocation(QStringLiteral("/chat"), {{QStringLiteral("id"), state.queryParameter(QStringLiteral("id"))}});
        };
        // A child path without a leading slash continues its parent's: "chat" below "/" is /chat,
        // and "tools" below that is /chat/tools. The shells have no path of their own. Branches
        // are addressed by their order here: in main, 0 is chat, 1 is knowledge and 2 is settings.
        // roomChat is a sibling of chat, so the page below it is home. Moving an entry changes the
        // indexes and stacks the tests compare.
        config.routes = {
            Route{.name = QStringLiteral("login"), .path = QStringLiteral("/login")},
            Route{.name = QStringLiteral("setup"), .path = QStringLiteral("/setup")},
            Route{.name = QStringLiteral("loopA"), .path = QStringLiteral("/loop-a"),
                  .redirect = [](const RouteState &) { return std::optional<QString>(QStringLiteral("/loop-b")); }},
            Route{.name = QStringLiteral("loopB"), .path = QStringLiteral("/loop-b"),
                  .redirect = [](const RouteState &) { return std::optional<QString>(QStringLiteral("/loop-a")); }},
            // /hop/n redirects to /hop/n-1 until /hop/0, which stays.
            Route{.name = QStringLiteral("hop"), .path = QStringLiteral("/hop/:n"),
                  .redirect = [](const RouteState &state) -> std::optional<QString> {
                      // toInt() yields 0 for text that is no number, so such a location stays
                      // where it is. /hop/4 takes four redirects to reach /hop/0.
                      const int n = state.pathParameter(QStringLiteral("n")).toInt();
                      return n > 0 ? std::optional<QString>(QStringLiteral("/hop/%1").arg(n - 1)) : std::nullopt;
                  }},
            Route{.name = QStringLiteral("main"),
                  .branches = {
                      ShellBranch{.routes = {Route{
                                      .name = QStringLiteral("home"), .path = QStringLiteral("/"), .redirect = homeToChat,
                                      .routes = {Route{.name = QStringLiteral("chat"), .path = QStringLiteral("chat"),
                                                       .pageKey = QStringLiteral("shared_chat"),
                                                       .routes = {Route{.name = QStringLiteral("chatTools"),
                                                                        .path = QStringLiteral("tools")}}},
                                                 Route{.name = QStringLiteral("roomChat"),
                                                       .path = QStringLiteral("chat/fr/:frId"),
                                                       .pageKey = QStringLiteral("shared_chat")}}}},
                                  .initialLocation = QStringLiteral("/chat")},
                      ShellBranch{.routes = {Route{.name = QStringLiteral("knowledge"),
                                                   .path = QStringLiteral("/knowledge"),
                                                   .routes = {Route{.name = QStringLiteral("file"),
                                                                    .path = QStringLiteral("file/:fileId")}}}}},
                      ShellBranch{.routes = {Route{
                                      .name = QStringLiteral("settingsShell"),
                                      .branches = {
                                          ShellBranch{.routes = {Route{.name = QStringLiteral("settings"),
                                                                       .path = QStringLiteral("/settings")}}},
                                          ShellBranch{.routes = {Route{.name = QStringLiteral("personal"),
                                                                       .path = QStringLiteral("/settings/personal")}}},
                                          ShellBranch{.routes = {Route{.name = QStringLiteral("people"),
                                                                       .path = QStringLiteral("/settings/people"),
                                                                       .redirect = toSettingsUnlessAdmin}}},
                                      }}}},
                  }},
        };
        return config;
    }

    // Builds a new configuration at each call, but routers made from one fixture share its flags
    // and its call list.
    std::unique_ptr<Router> make() { return std::make_unique<Router>(config()); }
};

/// Runs the queued calls posted so far (the router's location notifications among them).
inline void runQueued() { QCoreApplication::sendPostedEvents(); }

}  // namespace dorvo::router::testing
