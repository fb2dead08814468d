#pragma once

#include <dorvo/router/route.h>
#include <dorvo/router/router.h>

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace dorvo::shell {

// The typed routes: one value per screen, holding the route's parameters. `location()` is the only
// way the client writes a location text; `fromState` reads the value back from a matched
// navigation; `go` replaces the router's page stack with the location's.
//
// Path parameters are encoded as URI components; query parameters, in the order of their fields,
// as form components ("+" for a space); no "?" when none is present.

/// The route names of the table, which the view's page table is keyed by.
namespace route_names {
inline constexpr const char *kLogin = "login";
inline constexpr const char *kError = "error";
inline constexpr const char *kNoConnection = "noConnection";
inline constexpr const char *kSetup = "setup";
inline constexpr const char *kMainShell = "mainShell";
inline constexpr const char *kHome = "home";
inline constexpr const char *kChat = "chat";
inline constexpr const char *kChatTools = "chatTools";
inline constexpr const char *kFocusRoomChat = "focusRoomChat";
inline constexpr const char *kFocusRooms = "focusRooms";
inline constexpr const char *kNewFocusRoom = "newFocusRoom";
inline constexpr const char *kKnowledge = "knowledge";
inline constexpr const char *kKnowledgeFile = "knowledgeFile";
inline constexpr const char *kKnowledgeTools = "knowledgeTools";
inline constexpr const char *kNewTool = "newTool";
inline constexpr const char *kSettingsShell = "settingsShell";
inline constexpr const char *kSettings = "settings";
inline constexpr const char *kPersonalSettings = "personalSettings";
inline constexpr const char *kPreferencesSettings = "preferencesSettings";
inline constexpr const char *kNotificationsSettings = "notificationsSettings";
inline constexpr const char *kPeopleSettings = "peopleSettings";
inline constexpr const char *kTeamspacesSettings = "teamspacesSettings";
inline constexpr const char *kSubscriptionSettings = "subscriptionSettings";
inline constexpr const char *kUsageSettings = "usageSettings";
inline constexpr const char *kDeveloper = "developer";
}  // namespace route_names

/// The page key the chat pages and the focus rooms page share, so moving between them updates
/// one page (and its side panel) in place.
inline constexpr const char *kSharedChatLayoutKey = "shared_desktop_chat_layout";

/// A route whose location has no parameters.
template <typename Self>
struct FixedRoute {
    QString location() const { return QString::fromLatin1(Self::kPath); }
    static Self fromState(const router::RouteState &) { return Self{}; }
    void go(router::Router &router) const { router.go(location()); }
    bool operator==(const FixedRoute &) const = default;
};

/// "/login": the e-mail to prefill and where to go after signing in.
struct LoginRoute {
    static constexpr const char *kPath = "/login";
    std::optional<QString> email;
    std::optional<QString> redirectUrl;  ///< query "redirect-url"

    QString location() const;
    static LoginRoute fromState(const router::RouteState &state);
    void go(router::Router &router) const { router.go(location()); }
    bool operator==(const LoginRoute &) const = default;
};

struct ErrorRoute : FixedRoute<ErrorRoute> {
    static constexpr const char *kPath = "/error";
};

struct NoConnectionRoute : FixedRoute<NoConnectionRoute> {
    static constexpr const char *kPath = "/no-connection";
};

/// "/setup": the set-up link; it has no page, its redirect always leads to "/login".
struct SetupRoute {
    static constexpr const char *kPath = "/setup";
    std::optional<QString> deployment;

    QString location() const;
    static SetupRoute fromState(const router::RouteState &state);
    void go(router::Router &router) const { router.go(location()); }
    bool operator==(const SetupRoute &) const = default;
};

/// "/": the side-bar page on narrow windows; a wide window goes on to the chat with this id.
struct HomeRoute {
    static constexpr const char *kPath = "/";
    std::optional<QString> id;

    QString location() const;
    static HomeRoute fromState(const router::RouteState &state);
    void go(router::Router &router) const { router.go(location()); }
    bool operator==(const HomeRoute &) const = default;
};

/// "/chat": a thread, or the new chat without id.
struct ChatRoute {
    static constexpr const char *kPath = "/chat";
    std::optional<QString> id;

    QString location() const;
    static ChatRoute fromState(const router::RouteState &state);
    void go(router::Router &router) const { router.go(location()); }
    bool operator==(const ChatRoute &) const = default;
};

/// "/chat/tools": the HTTP tools page in the chat section.
struct ChatToolsRoute : FixedRoute<ChatToolsRoute> {
    static constexpr const char *kPath = "/chat/tools";
};

/// "/chat/fr/:frId": the chat of a focus room, optionally of one of its threads.
struct FocusRoomChatRoute {
    static constexpr const char *kPath = "/chat/fr/:frId";
    QString frId;
    std::optional<QString> id;

    QString location() const;
    static FocusRoomChatRoute fromState(const router::RouteState &state);
    void go(router::Router &router) const { router.go(location()); }
    bool operator==(const FocusRoomChatRoute &) const = default;
};

/// "/focus-rooms": the focus rooms page.
struct FocusRoomsRoute : FixedRoute<FocusRoomsRoute> {
    static constexpr const char *kPath = "/focus-rooms";
};

/// "/focus-rooms/new": the focus rooms page with its create form open and these initial values.
struct NewFocusRoomRoute {
    static constexpr const char *kPath = "/focus-rooms/new";
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> instructions;

    QString location() const;
    static NewFocusRoomRoute fromState(const router::RouteState &state);
    void go(router::Router &router) const { router.go(location()); }
    bool operator==(const NewFocusRoomRoute &) const = default;
};

/// "/knowledge": the knowledge page of a space or folder; without id the personal space.
struct KnowledgeRouteArgs {
    static constexpr const char *kPath = "/knowledge";
    std::optional<QString> id;

    QString location() const;
    static KnowledgeRouteArgs fromState(const router::RouteState &state);
    void go(router::Router &router) const { router.go(location()); }
    bool operator==(const KnowledgeRouteArgs &) const = default;
};

/// "/knowledge/file/:fileId": one file of the knowledge base.
struct KnowledgeFileRoute {
    static constexpr const char *kPath = "/knowledge/file/:fileId";
    QString fileId;

    QString location() const;
    static KnowledgeFileRoute fromState(const router::RouteState &state);
    void go(router::Router &router) const { router.go(location()); }
    bool operator==(const KnowledgeFileRoute &) const = default;
};

/// "/knowledge/tools": the HTTP tools page in the knowledge section.
struct KnowledgeToolsRoute : FixedRoute<KnowledgeToolsRoute> {
    static constexpr const char *kPath = "/knowledge/tools";
};

/// "/knowledge/tools/new": the tools page with the new-tool form open and prefilled. The headers
/// usually carry credentials: never log this route's location with its query.
struct NewToolRoute {
    static constexpr const char *kPath = "/knowledge/tools/new";
    std::optional<QString> name;
    std::optional<QString> url;
    std::optional<QString> description;
    std::optional<QString> headers;   ///< JSON text of an object of header names to values
    std::optional<QString> authType;  ///< query "auth-type"

    QString location() const;
    static NewToolRoute fromState(const router::RouteState &state);
    void go(router::Router &router) const { router.go(location()); }
    bool operator==(const NewToolRoute &) const = default;
};

struct SettingsRoute : FixedRoute<SettingsRoute> {
    static constexpr const char *kPath = "/settings";
};
struct PersonalSettingsRoute : FixedRoute<PersonalSettingsRoute> {
    static constexpr const char *kPath = "/settings/personal";
};
struct PreferencesSettingsRoute : FixedRoute<PreferencesSettingsRoute> {
    static constexpr const char *kPath = "/settings/preferences";
};
/// Has no page: its redirect always leads to "/chat".
struct NotificationsSettingsRoute : FixedRoute<NotificationsSettingsRoute> {
    static constexpr const char *kPath = "/settings/notifications";
};
struct PeopleSettingsRoute : FixedRoute<PeopleSettingsRoute> {
    static constexpr const char *kPath = "/settings/people";
};
struct TeamspacesSettingsRoute : FixedRoute<TeamspacesSettingsRoute> {
    static constexpr const char *kPath = "/settings/teamspaces";
};
struct SubscriptionSettingsRoute : FixedRoute<SubscriptionSettingsRoute> {
    static constexpr const char *kPath = "/settings/subscription";
};
struct UsageSettingsRoute : FixedRoute<UsageSettingsRoute> {
    static constexpr const char *kPath = "/settings/usage";
};
struct DeveloperRoute : FixedRoute<DeveloperRoute> {
    static constexpr const char *kPath = "/dev";
};

// The go operations other parts of the client navigate with.
void goToLogin(router::Router &router, std::optional<QString> email = std::nullopt,
               std::optional<QString> redirectUrl = std::nullopt);
void goToHome(router::Router &router, std::optional<QString> id = std::nullopt);
/// Without a thread id: the new chat.
void goToChat(router::Router &router, std::optional<QString> threadId = std::nullopt);
void goToFocusRoomChat(router::Router &router, const QString &focusRoomId,
                       std::optional<QString> threadId = std::nullopt);
void goToFocusRooms(router::Router &router);
void goToChatTools(router::Router &router);
void goToKnowledgeTools(router::Router &router);
void goToSubscription(router::Router &router);
void goToSettings(router::Router &router);
void goToPersonalSettings(router::Router &router);
void goToPreferencesSettings(router::Router &router);
void goToPeopleSettings(router::Router &router);
void goToTeamspacesSettings(router::Router &router);
void goToDeveloper(router::Router &router);

/// The pages of the settings section, in menu order.
enum class SettingsPageEnum { settingsOverview, personal, preferences, notifications, people, teamspaces, subscription, usage };

/// Every settings page, in menu order.
const QList<SettingsPageEnum> &allSettingsPages();
/// The full path of the page's route ("/settings/personal").
QString settingsPagePath(SettingsPageEnum page);
/// The value's name ("personal").
QString settingsPageName(SettingsPageEnum page);
/// "SettingsPageEnum." + the value's name.
QString toString(SettingsPageEnum page);
/// The page of a location: the one with the longest path that is a prefix of the location's
/// path; the overview when none is.
SettingsPageEnum settingsPageFromPath(const QString &location);

/// What the new-tool form starts with. The route's "auth-type" is not part of it.
struct ToolPrefill {
    std::optional<QString> name;
    std::optional<QString> url;
    std::optional<QString> description;
    /// Header name and value, in the order of the JSON object.
    QList<std::pair<QString, QString>> headers;

    bool operator==(const ToolPrefill &) const = default;
};

/// The prefill of a new-tool route. "headers" counts only when it is a JSON object; text that is
/// not JSON is logged as a warning with its length alone (it may hold an API key).
ToolPrefill toolPrefillOf(const NewToolRoute &route);

/// What the routes' own redirects ask of the app at the moment they run.
struct AppRouteInputs {
    /// The window is at most as wide as the end of the tablet breakpoint.
    std::function<bool()> isTabletOrSmaller;
    /// The signed-in user's role is administrator (false while nobody is signed in).
    std::function<bool()> isAdmin;
    /// The deployment is on premise.
    std::function<bool()> isOnPremise;
    /// Hands a set-up link's "deployment" value on; returns where to go ("/login").
    std::function<QString(const std::optional<QString> &deployment)> applyDeployment;
};

/// The route tree: the status routes, the main shell with its four branches (chat, knowledge,
/// settings shell, developer) and the settings shell with its eight branches.
std::vector<router::Route> appRoutes(const AppRouteInputs &inputs);

}  // namespace dorvo::shell
