/*
 * Checks the typed route values against the router: the location each one encodes to, the value
 * read back from a match, where the go operations land, which settings page a path selects and how
 * tool headers are parsed. The round-trip test drives a bare router built by tableOnly, whereas
 * the query-key and go-operation tests use the app's own router through RoutingFixture, where
 * session, role and window width take part. The settings page and prefill tests call plain
 * functions and need no router; the prefill ones capture the application log as well, because what
 * is logged is part of the behaviour.
 */
#include "routing_fixture.h"

#include <dorvo/router/uri.h>
#include <dorvo/shell/routing/app_routes.h>

#include <gtest/gtest.h>

#include <functional>

namespace dorvo::shell {
namespace {

using test_routing::LogCapture;
using test_routing::RoutingFixture;
using test_routing::Start;

// The route table alone, without the guard, on a narrow window and for an administrator in the
// cloud, so that every route keeps its location.
router::RouterConfig tableOnly()
{
    AppRouteInputs inputs;
    // Narrow, because the home rows expect "/" and "/?id=t1" to stay where they are. On the
    // fixture's 1300-wide window goToHome with t3 ends at /chat?id=t3 instead.
    inputs.isTabletOrSmaller = [] { return true; };
    inputs.isAdmin = [] { return true; };
    inputs.isOnPremise = [] { return false; };
    // Answers /login for every deployment, present or absent, and applies nothing.
    inputs.applyDeployment = [](const std::optional<QString> &) { return QStringLiteral("/login"); };
    router::RouterConfig config;
    config.routes = appRoutes(inputs);
    config.initialLocation = QStringLiteral("/login");
    return config;
}

// Every route value's location, and the value read back from the router's match of it.
TEST(TypedRoutesTest, LocationsEncodeTheirParametersAndReadBack)
{
    // A case hides the type of its route behind two functions, so routes of different types fit
    // into one vector and run through one loop.
    struct Case {
        QString expected;
        std::function<QString()> location;
        // Navigates to the location and compares the value read from the match with the original.
        std::function<bool(const router::RouteState &)> readsBack;
    };
    // Reads the state through the fromState of the captured route's own type and compares whole
    // values. A parameter lost or wrongly decoded shows up here even when the location text is
    // right. A route type needs location(), a static fromState and == to be used in a row.
    const auto sameAs = [](auto route) {
        return [route](const router::RouteState &state) { return decltype(route)::fromState(state) == route; };
    };
    // Each function keeps its own copy of the route, because the temporary passed in is gone once
    // the table is built.
    const auto row = [&](QString expected, auto route) {
        return Case{std::move(expected), [route] { return route.location(); }, sameAs(route)};
    };
    // The encoding depends on the place. In a query a space becomes + and a plus sign %2B; in a
    // path segment a space becomes %20 and a slash %2F, so room/1 remains a single segment. An
    // absent optional leaves out its key altogether: the new focus room goes from name straight to
    // instructions. A redirect is encoded as a whole, so its own ? and = become %3F and %3D and
    // can't be mistaken for those of the login location.
    const std::vector<Case> cases{
        row("/login", LoginRoute{}),
        row("/login?email=ada%40example.com&redirect-url=%2Fknowledge%3Fid%3DA+1",
            LoginRoute{QStringLiteral("ada@example.com"), QStringLiteral("/knowledge?id=A 1")}),
        row("/login?redirect-url=%2Fchat", LoginRoute{std::nullopt, QStringLiteral("/chat")}),
        row("/error", ErrorRoute{}),
        row("/no-connection", NoConnectionRoute{}),
        row("/", HomeRoute{}),
        row("/?id=t1", HomeRoute{QStringLiteral("t1")}),
        row("/chat", ChatRoute{}),
        row("/chat?id=thread+one", ChatRoute{QStringLiteral("thread one")}),
        row("/chat/tools", ChatToolsRoute{}),
        row("/chat/fr/room%2F1", FocusRoomChatRoute{QStringLiteral("room/1"), std::nullopt}),
        row("/chat/fr/r%20%C3%A4?id=t%2B1", FocusRoomChatRoute{QStringLiteral("r ä"), QStringLiteral("t+1")}),
        row("/focus-rooms", FocusRoomsRoute{}),
        row("/focus-rooms/new?name=Sales+team&instructions=Be+brief",
            NewFocusRoomRoute{QStringLiteral("Sales team"), std::nullopt, QStringLiteral("Be brief")}),
        row("/knowledge", KnowledgeRouteArgs{}),
        row("/knowledge?id=folder%261", KnowledgeRouteArgs{QStringLiteral("folder&1")}),
        row("/knowledge/file/a%2Fb.pdf", KnowledgeFileRoute{QStringLiteral("a/b.pdf")}),
        row("/knowledge/tools", KnowledgeToolsRoute{}),
        row("/knowledge/tools/new?name=CRM&url=https%3A%2F%2Fcrm.example%2Fapi&description=d&headers=%7B%22X%22%3A%221%22%7D&auth-type=BEARER",
            NewToolRoute{QStringLiteral("CRM"), QStringLiteral("https://crm.example/api"), QStringLiteral("d"),
                         QStringLiteral("{\"X\":\"1\"}"), QStringLiteral("BEARER")}),
        row("/settings", SettingsRoute{}),
        row("/settings/personal", PersonalSettingsRoute{}),
        row("/settings/preferences", PreferencesSettingsRoute{}),
        row("/settings/people", PeopleSettingsRoute{}),
        row("/settings/teamspaces", TeamspacesSettingsRoute{}),
        row("/settings/subscription", SubscriptionSettingsRoute{}),
        row("/settings/usage", UsageSettingsRoute{}),
        row("/dev", DeveloperRoute{}),
    };
    // One router serves all cases, so each navigation starts from the location of the case before
    // it.
    router::Router router(tableOnly());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(c.location(), c.expected);
        router.go(c.location());
        // Ends the whole test, not just this case, before a value is read from a match that
        // failed.
        ASSERT_FALSE(router.hasError()) << router.errorMessage().toStdString();
        // Equality also shows that no redirect moved the location, which is why tableOnly chooses
        // its inputs as it does.
        EXPECT_EQ(router.location(), c.expected);
        EXPECT_TRUE(c.readsBack(router.state()));
    }
    // The routes without a page of their own have locations too.
    EXPECT_EQ(SetupRoute{QStringLiteral("{\"a\": 1}")}.location(), "/setup?deployment=%7B%22a%22%3A+1%7D");
    EXPECT_EQ(NotificationsSettingsRoute{}.location(), "/settings/notifications");
}

TEST(TypedRoutesTest, AbsentQueryKeysReadAsAbsentAndEmptyValuesAsEmpty)
{
    RoutingFixture f({.loggedIn = true});
    // description has a key with an empty value, name and instructions have no key at all, and
    // other belongs to no field that is checked here.
    f.go(QStringLiteral("/focus-rooms/new?description=&other=1"));
    const NewFocusRoomRoute route = NewFocusRoomRoute::fromState(f.router->state());
    EXPECT_EQ(route.name, std::nullopt);
    // An optional without a value is unequal to QString(), so this fails if the empty value was
    // read as absent.
    EXPECT_EQ(route.description, QString());
    EXPECT_EQ(route.instructions, std::nullopt);
}

// The go operations other parts of the client use land where their routes say.
TEST(TypedRoutesTest, GoOperationsReplaceTheLocation)
{
    // The role is ADMIN so that the administrator's pages keep their locations, and the width
    // stays at the default, which the goToHome case depends on.
    RoutingFixture f({.loggedIn = true, .role = "ADMIN"});
    const std::vector<std::pair<std::function<void(router::Router &)>, QString>> cases{
        {[](router::Router &r) { goToChat(r, QStringLiteral("t 1")); }, "/chat?id=t+1"},
        {[](router::Router &r) { goToChat(r); }, "/chat"},
        {[](router::Router &r) { goToFocusRoomChat(r, QStringLiteral("fr1")); }, "/chat/fr/fr1"},
        {[](router::Router &r) { goToFocusRoomChat(r, QStringLiteral("fr1"), QStringLiteral("t2")); }, "/chat/fr/fr1?id=t2"},
        {[](router::Router &r) { goToFocusRooms(r); }, "/focus-rooms"},
        {[](router::Router &r) { goToChatTools(r); }, "/chat/tools"},
        {[](router::Router &r) { goToKnowledgeTools(r); }, "/knowledge/tools"},
        {[](router::Router &r) { goToSubscription(r); }, "/settings/subscription"},
        {[](router::Router &r) { goToSettings(r); }, "/settings"},
        {[](router::Router &r) { goToPersonalSettings(r); }, "/settings/personal"},
        {[](router::Router &r) { goToPreferencesSettings(r); }, "/settings/preferences"},
        {[](router::Router &r) { goToPeopleSettings(r); }, "/settings/people"},
        {[](router::Router &r) { goToTeamspacesSettings(r); }, "/settings/teamspaces"},
        {[](router::Router &r) { goToDeveloper(r); }, "/dev"},
        {[](router::Router &r) { goToHome(r, QStringLiteral("t3")); }, "/chat?id=t3"},  // a wide window
    };
    for (const auto &[go, expected] : cases) {
        SCOPED_TRACE(expected.toStdString());
        // Starts each case from the developer page, so a location left by the case before can't
        // satisfy the check. Only the goToDeveloper case begins where it ends.
        f.router->go(QStringLiteral("/dev"));
        // Gets the router itself and isn't followed by a settle, so the location and the page
        // count have to be right as soon as the operation returns.
        go(*f.router);
        EXPECT_EQ(f.location(), expected);
        // Replaced, not pushed: the main shell alone at the root.
        EXPECT_EQ(f.router->pages().size(), 1u);
    }
}

TEST(SettingsPageTest, LongestMatchingPathWins)
{
    // /settings/teamspaces/extra matches both /settings and /settings/teamspaces, and the longer
    // one decides. A query doesn't take part, as the people case shows. A path with no closer
    // match, such as /settings/unknown, and one outside the settings, such as /chat, both give the
    // overview.
    const std::vector<std::pair<QString, SettingsPageEnum>> cases{
        {"/settings", SettingsPageEnum::settingsOverview},
        {"/settings/preferences", SettingsPageEnum::preferences},
        {"/settings/personal", SettingsPageEnum::personal},
        {"/settings/people?tab=groups", SettingsPageEnum::people},
        {"/settings/teamspaces/extra", SettingsPageEnum::teamspaces},
        {"/settings/subscription", SettingsPageEnum::subscription},
        {"/settings/usage", SettingsPageEnum::usage},
        {"/settings/notifications", SettingsPageEnum::notifications},
        {"/settings/unknown", SettingsPageEnum::settingsOverview},
        {"/chat", SettingsPageEnum::settingsOverview},
    };
    for (const auto &[location, page] : cases)
        EXPECT_EQ(settingsPageFromPath(location), page) << location.toStdString();
    EXPECT_EQ(toString(SettingsPageEnum::teamspaces), "SettingsPageEnum.teamspaces");
    // Compares the whole list, so it fixes the order of allSettingsPages along with each path.
    // Adding or moving a page means changing the expectation too.
    QStringList paths;
    for (SettingsPageEnum page : allSettingsPages())
        paths.append(settingsPagePath(page));
    EXPECT_EQ(paths, QStringList({"/settings", "/settings/personal", "/settings/preferences", "/settings/notifications",
                                  "/settings/people", "/settings/teamspaces", "/settings/subscription",
                                  "/settings/usage"}));
}

// Valid JSON of another shape, an empty string and an absent value all give no headers and no log
// record. The empty string isn't valid JSON either, yet it counts as nothing given; text that is
// present but broken is logged, as the next test shows.
TEST(ToolPrefillTest, HeadersOnlyFromAJsonObject)
{
    using Headers = QList<std::pair<QString, QString>>;
    struct Case {
        const char *what;
        std::optional<QString> headers;
        // A list of pairs, so the comparison covers the order too: X-Key has to stay ahead of
        // Retries and On, which a map sorted by key would turn round.
        Headers expected;
    };
    // Values that aren't strings become their JSON text: 3 gives "3", true gives "true", and null
    // gives "null" rather than an empty value or a missing header.
    const std::vector<Case> cases{
        {"object, in its order, values as text", QStringLiteral(R"({"X-Key":"abc","Retries":3,"On":true,"Z":null})"),
         Headers{{"X-Key", "abc"}, {"Retries", "3"}, {"On", "true"}, {"Z", "null"}}},
        {"array", QStringLiteral(R"([{"X-Key":"abc"}])"), {}},
        {"text", QStringLiteral(R"("X-Key")"), {}},
        {"empty", QString(), {}},
        {"absent", std::nullopt, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Made before the parse and anew for each case, so it holds nothing from the case before.
        LogCapture logs;
        const ToolPrefill prefill = toolPrefillOf(NewToolRoute{QStringLiteral("CRM"), QStringLiteral("https://crm.example"),
                                                               QStringLiteral("Deals"), c.headers, QStringLiteral("BEARER")});
        EXPECT_EQ(prefill.name, "CRM");
        EXPECT_EQ(prefill.url, "https://crm.example");
        EXPECT_EQ(prefill.description, "Deals");
        EXPECT_EQ(prefill.headers, c.expected);
        EXPECT_TRUE(logs.records.empty()) << logs.messages().join(u'\n').toStdString();
    }
}

// Headers can carry credentials, so the warning may tell how long the text was but must not quote
// a key or a value from it.
TEST(ToolPrefillTest, BrokenHeadersAreLoggedByTheirLengthOnly)
{
    // Neither the last string nor the object is closed, so parsing fails. The text is 37
    // characters long, and that is the number the message has to contain.
    const QString secret = QStringLiteral(R"({"Authorization": "Bearer sk-live-123)");
    LogCapture logs;
    const ToolPrefill prefill = toolPrefillOf(NewToolRoute{std::nullopt, std::nullopt, std::nullopt, secret, std::nullopt});
    EXPECT_TRUE(prefill.headers.isEmpty());
    // Asserted, not merely expected, because the checks after it index the first record.
    ASSERT_EQ(logs.records.size(), 1u);
    EXPECT_EQ(logs.records[0].level, LogLevel::Warning);
    EXPECT_TRUE(logs.records[0].message.contains(QString::number(secret.size()))) << logs.records[0].message.toStdString();
    EXPECT_FALSE(logs.records[0].message.contains(QStringLiteral("sk-live")));
    EXPECT_FALSE(logs.records[0].message.contains(QStringLiteral("Authorization")));
}

}  // namespace
}  // namespace dorvo::shell
