/*
 * Builds the application's route tree. Login, error, no-connection and setup stand at the top
 * level, while the other pages hang below the main shell, whose third branch is itself a shell
 * with one branch per settings page. Redirects hold copies of the callbacks in `AppRouteInputs`
 * and ask them each time they run, so a changed role or window size counts without rebuilding the
 * table. A redirect answers a location to go to instead, or `nullopt` for none.
 */
#include "dorvo/shell/routing/app_routes.h"

namespace dorvo::shell {

using router::Route;
using router::RouteState;
using router::ShellBranch;

namespace {

QString name(const char *text) { return QString::fromLatin1(text); }

// A route with its full path as the path: the shells add nothing to their branches' paths.
Route pageRoute(const char *routeName, const char *fullPath, router::Redirect redirect = {})
{
    return Route{.name = name(routeName), .path = QString::fromLatin1(fullPath), .redirect = std::move(redirect)};
}

// Answers the settings overview for anyone who is not an admin. A missing `isAdmin` callback
// counts as not being one.
router::Redirect adminOnly(const AppRouteInputs &inputs)
{
    // The callback is captured by copy, so the redirect does not depend on `inputs` outliving
    // `appRoutes`.
    return [isAdmin = inputs.isAdmin](const RouteState &) -> std::optional<QString> {
        if (isAdmin && isAdmin())
            return std::nullopt;
        return SettingsRoute{}.location();
    };
}

}  // namespace

std::vector<Route> appRoutes(const AppRouteInputs &inputs)
{
    namespace n = route_names;
    // Shared by the chat, focus room chat and focus room list entries below. The routes nested in
    // them set no page key.
    const QString sharedChatKey = QString::fromLatin1(kSharedChatLayoutKey);

    // Branch 0: the side-bar page at "/" with the chat section below it.
    Route home = pageRoute(n::kHome, HomeRoute::kPath, [narrow = inputs.isTabletOrSmaller](const RouteState &state) {
        // Only "/" itself: its children are the chat section's own pages.
        if (state.fullPath != QLatin1String(HomeRoute::kPath) || !narrow || narrow())
            return std::optional<QString>();
        // Reached only for "/" when the callback exists and returns false, meaning a wide window.
        // The `id` parameter is carried over, so the chat location names the same id.
        return std::optional<QString>(ChatRoute{HomeRoute::fromState(state).id}.location());
    });
    // Child paths are relative to the parent and have no leading slash. They are spelled out here,
    // while `location()` builds from each route's `kPath`, so the two must be changed together.
    home.routes = {
        Route{.name = name(n::kChat),
              .path = QStringLiteral("chat"),
              .pageKey = sharedChatKey,
              .routes = {Route{.name = name(n::kChatTools), .path = QStringLiteral("tools")}}},
        Route{.name = name(n::kFocusRoomChat), .path = QStringLiteral("chat/fr/:frId"), .pageKey = sharedChatKey},
        Route{.name = name(n::kFocusRooms),
              .path = QStringLiteral("focus-rooms"),
              .pageKey = sharedChatKey,
              .routes = {Route{.name = name(n::kNewFocusRoom), .path = QStringLiteral("new")}}},
    };

    // Branch 1: the knowledge base.
    Route knowledge = pageRoute(n::kKnowledge, KnowledgeRouteArgs::kPath);
    // `KnowledgeFileRoute::fromState` reads the placeholder by the name `fileId`.
    knowledge.routes = {
        Route{.name = name(n::kKnowledgeFile), .path = QStringLiteral("file/:fileId")},
        Route{.name = name(n::kKnowledgeTools),
              .path = QStringLiteral("tools"),
              .routes = {Route{.name = name(n::kNewTool), .path = QStringLiteral("new")}}},
    };

    // Branch 2: the settings shell, one branch per settings page.
    const auto subscriptionRedirect = [isAdmin = inputs.isAdmin,
                                       onPremise = inputs.isOnPremise](const RouteState &) -> std::optional<QString> {
        // Only an admin on a deployment that is not on-premise passes. The missing callbacks
        // differ: without `isAdmin` everyone is sent away, without `isOnPremise` the deployment
        // counts as hosted.
        if (!isAdmin || !isAdmin() || (onPremise && onPremise()))
            return SettingsRoute{}.location();
        return std::nullopt;
    };
    // The branches stand in the same order as `allSettingsPages()`. The notifications entry
    // redirects to the chat whatever the state.
    Route settingsShell{
        .name = name(n::kSettingsShell),
        .branches = {
            ShellBranch{{pageRoute(n::kSettings, SettingsRoute::kPath)}},
            ShellBranch{{pageRoute(n::kPersonalSettings, PersonalSettingsRoute::kPath)}},
            ShellBranch{{pageRoute(n::kPreferencesSettings, PreferencesSettingsRoute::kPath)}},
            ShellBranch{{pageRoute(n::kNotificationsSettings, NotificationsSettingsRoute::kPath,
                                   [](const RouteState &) { return std::optional<QString>(ChatRoute{}.location()); })}},
            ShellBranch{{pageRoute(n::kPeopleSettings, PeopleSettingsRoute::kPath, adminOnly(inputs))}},
            ShellBranch{{pageRoute(n::kTeamspacesSettings, TeamspacesSettingsRoute::kPath, adminOnly(inputs))}},
            ShellBranch{{pageRoute(n::kSubscriptionSettings, SubscriptionSettingsRoute::kPath, subscriptionRedirect)}},
            ShellBranch{{pageRoute(n::kUsageSettings, UsageSettingsRoute::kPath)}},
        }};

    // `home`, `knowledge` and `settingsShell` are moved from here and must not be used afterwards.
    Route mainShell{.name = name(n::kMainShell),
                    .branches = {
                        ShellBranch{{std::move(home)}},
                        ShellBranch{{std::move(knowledge)}},
                        ShellBranch{{std::move(settingsShell)}},
                        ShellBranch{{pageRoute(n::kDeveloper, DeveloperRoute::kPath)}},
                    }};

    return {
        pageRoute(n::kLogin, LoginRoute::kPath),
        pageRoute(n::kError, ErrorRoute::kPath),
        pageRoute(n::kNoConnection, NoConnectionRoute::kPath),
        std::move(mainShell),
        pageRoute(n::kSetup, SetupRoute::kPath,
                  [apply = inputs.applyDeployment](const RouteState &state) -> std::optional<QString> {
                      // Without a callback there is nothing to apply the deployment to, so setup
                      // leads straight to login.
                      if (!apply)
                          return LoginRoute{}.location();
                      // The callback gets the `deployment` query parameter, and its answer is used
                      // as the redirect.
                      return apply(SetupRoute::fromState(state).deployment);
                  }),
    };
}

}  // namespace dorvo::shell
