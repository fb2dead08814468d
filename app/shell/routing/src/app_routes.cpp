/*
 * Translates between typed route values and the location strings the router works with. Each
 * `location()` writes a route's fields under fixed parameter keys and the matching `fromState()`
 * reads them back under the same keys, so a key has to change on both sides at once. The `goTo...`
 * functions build a temporary route from their arguments and let it navigate. The settings
 * functions map pages to paths and names, and a location back to its page. `toolPrefillOf` turns a
 * new-tool link's parameters into form values.
 */
#include "dorvo/shell/routing/app_routes.h"

#include <dorvo/router/uri.h>
#include <dorvo/shell/app_logger.h>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace dorvo::shell {

using router::buildLocation;
using router::QueryParam;
using router::RouteState;

namespace {

// Patterns are read as Latin-1, one character per byte. Keep them ASCII: a UTF-8 letter outside it
// would turn into several wrong characters.
QString path(const char *pattern) { return QString::fromLatin1(pattern); }

std::optional<QString> query(const RouteState &state, const char *key)
{
    return state.queryParameter(QString::fromLatin1(key));
}

QString pathParameter(const RouteState &state, const char *key) { return state.pathParameter(QString::fromLatin1(key)); }

}  // namespace

QString LoginRoute::location() const
{
    return buildLocation(path(kPath), {{QStringLiteral("email"), email}, {QStringLiteral("redirect-url"), redirectUrl}});
}

LoginRoute LoginRoute::fromState(const RouteState &state)
{
    // Values are assigned by position, so they must follow the field order of `LoginRoute`. Both
    // are optional strings, so a swap would still compile.
    return {query(state, "email"), query(state, "redirect-url")};
}

QString SetupRoute::location() const { return buildLocation(path(kPath), {{QStringLiteral("deployment"), deployment}}); }

SetupRoute SetupRoute::fromState(const RouteState &state) { return {query(state, "deployment")}; }

QString HomeRoute::location() const { return buildLocation(path(kPath), {{QStringLiteral("id"), id}}); }

HomeRoute HomeRoute::fromState(const RouteState &state) { return {query(state, "id")}; }

QString ChatRoute::location() const { return buildLocation(path(kPath), {{QStringLiteral("id"), id}}); }

ChatRoute ChatRoute::fromState(const RouteState &state) { return {query(state, "id")}; }

QString FocusRoomChatRoute::location() const
{
    // The room id is put into the path pattern first; the thread id is then added to that finished
    // path as a query parameter.
    return buildLocation(router::fillPath(path(kPath), {{QStringLiteral("frId"), frId}}), {{QStringLiteral("id"), id}});
}

FocusRoomChatRoute FocusRoomChatRoute::fromState(const RouteState &state)
{
    // `frId` has to match the `:frId` placeholder of the focus room chat entry in the route table,
    // because path parameters are looked up by that name.
    return {pathParameter(state, "frId"), query(state, "id")};
}

QString NewFocusRoomRoute::location() const
{
    return buildLocation(path(kPath), {{QStringLiteral("name"), name},
                                       {QStringLiteral("description"), description},
                                       {QStringLiteral("instructions"), instructions}});
}

NewFocusRoomRoute NewFocusRoomRoute::fromState(const RouteState &state)
{
    // Also by position: name, description, instructions. All three have the same type, so the
    // compiler cannot catch a wrong order.
    return {query(state, "name"), query(state, "description"), query(state, "instructions")};
}

QString KnowledgeRouteArgs::location() const { return buildLocation(path(kPath), {{QStringLiteral("id"), id}}); }

KnowledgeRouteArgs KnowledgeRouteArgs::fromState(const RouteState &state) { return {query(state, "id")}; }

QString KnowledgeFileRoute::location() const
{
    // This route has path parameters only, so the filled pattern is already the whole location and
    // `buildLocation` is not needed.
    return router::fillPath(path(kPath), {{QStringLiteral("fileId"), fileId}});
}

KnowledgeFileRoute KnowledgeFileRoute::fromState(const RouteState &state) { return {pathParameter(state, "fileId")}; }

QString NewToolRoute::location() const
{
    return buildLocation(path(kPath), {{QStringLiteral("name"), name},
                                       {QStringLiteral("url"), url},
                                       {QStringLiteral("description"), description},
                                       {QStringLiteral("headers"), headers},
                                       {QStringLiteral("auth-type"), authType}});
}

NewToolRoute NewToolRoute::fromState(const RouteState &state)
{
    return {query(state, "name"), query(state, "url"), query(state, "description"), query(state, "headers"),
            query(state, "auth-type")};
}

void goToLogin(router::Router &router, std::optional<QString> email, std::optional<QString> redirectUrl)
{
    // Both arguments were taken by value, so they can be moved into the temporary route without
    // touching the caller's strings.
    LoginRoute{std::move(email), std::move(redirectUrl)}.go(router);
}
void goToHome(router::Router &router, std::optional<QString> id) { HomeRoute{std::move(id)}.go(router); }
void goToChat(router::Router &router, std::optional<QString> threadId) { ChatRoute{std::move(threadId)}.go(router); }
void goToFocusRoomChat(router::Router &router, const QString &focusRoomId, std::optional<QString> threadId)
{
    FocusRoomChatRoute{focusRoomId, std::move(threadId)}.go(router);
}
void goToFocusRooms(router::Router &router) { FocusRoomsRoute{}.go(router); }
void goToChatTools(router::Router &router) { ChatToolsRoute{}.go(router); }
void goToKnowledgeTools(router::Router &router) { KnowledgeToolsRoute{}.go(router); }
void goToSubscription(router::Router &router) { SubscriptionSettingsRoute{}.go(router); }
void goToSettings(router::Router &router) { SettingsRoute{}.go(router); }
void goToPersonalSettings(router::Router &router) { PersonalSettingsRoute{}.go(router); }
void goToPreferencesSettings(router::Router &router) { PreferencesSettingsRoute{}.go(router); }
void goToPeopleSettings(router::Router &router) { PeopleSettingsRoute{}.go(router); }
void goToTeamspacesSettings(router::Router &router) { TeamspacesSettingsRoute{}.go(router); }
void goToDeveloper(router::Router &router) { DeveloperRoute{}.go(router); }

// The list is built on the first call and shared afterwards. A page left out of it cannot be found
// by `settingsPageFromPath`, which searches only these entries.
const QList<SettingsPageEnum> &allSettingsPages()
{
    static const QList<SettingsPageEnum> pages{
        SettingsPageEnum::settingsOverview, SettingsPageEnum::personal,   SettingsPageEnum::preferences,
        SettingsPageEnum::notifications,    SettingsPageEnum::people,     SettingsPageEnum::teamspaces,
        SettingsPageEnum::subscription,     SettingsPageEnum::usage};
    return pages;
}

QString settingsPagePath(SettingsPageEnum page)
{
    // There is no default case, so compilers that check switches over enums can warn when a new
    // page has no path here. The return after the switch covers values outside the enumerators.
    switch (page) {
    case SettingsPageEnum::settingsOverview: return SettingsRoute{}.location();
    case SettingsPageEnum::personal: return PersonalSettingsRoute{}.location();
    case SettingsPageEnum::preferences: return PreferencesSettingsRoute{}.location();
    case SettingsPageEnum::notifications: return NotificationsSettingsRoute{}.location();
    case SettingsPageEnum::people: return PeopleSettingsRoute{}.location();
    case SettingsPageEnum::teamspaces: return TeamspacesSettingsRoute{}.location();
    case SettingsPageEnum::subscription: return SubscriptionSettingsRoute{}.location();
    case SettingsPageEnum::usage: return UsageSettingsRoute{}.location();
    }
    return SettingsRoute{}.location();
}

QString settingsPageName(SettingsPageEnum page)
{
    switch (page) {
    case SettingsPageEnum::settingsOverview: return QStringLiteral("settingsOverview");
    case SettingsPageEnum::personal: return QStringLiteral("personal");
    case SettingsPageEnum::preferences: return QStringLiteral("preferences");
    case SettingsPageEnum::notifications: return QStringLiteral("notifications");
    case SettingsPageEnum::people: return QStringLiteral("people");
    case SettingsPageEnum::teamspaces: return QStringLiteral("teamspaces");
    case SettingsPageEnum::subscription: return QStringLiteral("subscription");
    case SettingsPageEnum::usage: return QStringLiteral("usage");
    }
    // A value outside the enumerators gives a null string, which `toString` turns into the bare
    // prefix "SettingsPageEnum.".
    return {};
}

// For example, `personal` becomes "SettingsPageEnum.personal".
QString toString(SettingsPageEnum page) { return QStringLiteral("SettingsPageEnum.") + settingsPageName(page); }

// Finds the page whose path is the longest prefix of the location, so locations below a page still
// belong to it. If no path fits, the answer is `settingsOverview`.
SettingsPageEnum settingsPageFromPath(const QString &location)
{
    const std::optional<router::Uri> uri = router::Uri::parse(location);
    // Only the path part is compared, without query or host. Text that does not parse as a URI is
    // compared as it stands.
    const QString locationPath = uri ? uri->path() : location;
    // A copy, because sorting must not disturb the shared list behind `allSettingsPages()`.
    QList<SettingsPageEnum> byLength = allSettingsPages();
    // Longest path first, since the loop takes the first match. With paths "/a" and "/a/b", the
    // location "/a/b/c" must reach "/a/b" before "/a" gets a chance to claim it. Paths of equal
    // length keep their order from `allSettingsPages()`.
    std::stable_sort(byLength.begin(), byLength.end(), [](SettingsPageEnum a, SettingsPageEnum b) {
        return settingsPagePath(a).size() > settingsPagePath(b).size();
    });
    for (SettingsPageEnum page : byLength) {
        if (locationPath.startsWith(settingsPagePath(page)))
            return page;
    }
    return SettingsPageEnum::settingsOverview;
}

namespace {

QString jsonText(const nlohmann::ordered_json &value)
{
    // Strings are taken without their JSON quotes: "abc" gives abc. `dump` would keep the quotes,
    // so it serves the other kinds only: 5 gives 5, and true gives true.
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

}  // namespace

// Name, URL and description are taken over as they are; only the headers need decoding. Headers
// that cannot be used never fail the call: the prefill is returned with an empty header list.
ToolPrefill toolPrefillOf(const NewToolRoute &route)
{
    ToolPrefill prefill{route.name, route.url, route.description, {}};
    // Absent and empty headers are ordinary, so they return before the parser, which would reject
    // empty text and cause a warning.
    if (!route.headers || route.headers->isEmpty())
        return prefill;
    // The ordered variant keeps the keys in the order of the text; plain `nlohmann::json` would
    // sort them by name.
    nlohmann::ordered_json parsed;
    try {
        // `toStdString` yields UTF-8, the encoding the parser expects. Malformed text throws, and
        // the handler below catches it.
        parsed = nlohmann::ordered_json::parse(route.headers->toStdString());
    } catch (const nlohmann::json::exception &) {
        // The text usually holds an API key: its length is all the log may keep of it.
        appLogger().warning(QStringLiteral("Failed to parse headers from URL query parameter (%1 characters)")
                                .arg(route.headers->size()));
        return prefill;
    }
    // Valid JSON of another kind, such as [1, 2] or 5, has no header names and yields no headers.
    // Nothing is logged in this case.
    if (!parsed.is_object())
        return prefill;
    // For example, {"X-Mode":"fast","X-Level":3} appends X-Mode with fast, then X-Level with 3.
    for (const auto &[key, value] : parsed.items())
        prefill.headers.append({QString::fromStdString(key), jsonText(value)});
    return prefill;
}

}  // namespace dorvo::shell
