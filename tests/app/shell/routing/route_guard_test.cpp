/*
 * Checks where the app's router sends a user, first on the guard function alone and then on the
 * whole router. The guard tests hand appRedirectGuard a route state and a set of flags, and read
 * its result, the return location it leaves in the flags, and the log. The router tests start a
 * fixture with a login, network, role or width, change one of these or go to a location, and read
 * the location that results once the redirects have run their course. The last ones cover page
 * keys, breadcrumbs and the end of listening.
 */
#include "routing_fixture.h"

#include <dorvo/router/uri.h>
#include <dorvo/shell/login/deployment_link.h>
#include <dorvo/shell/routing/app_routes.h>

#include <gtest/gtest.h>

namespace dorvo::shell {
namespace {

using test_routing::LogCapture;
using test_routing::RoutingFixture;
using test_routing::Start;

router::RouteState stateFor(const QString &location)
{
    router::RouteState state;
    state.uri = *router::Uri::parse(location);
    state.matchedLocation = state.uri.path();
    return state;
}

// The rules one by one, each where an earlier rule would also have a say, so the order shows.
TEST(AppRedirectGuardTest, RulesApplyInOrder)
{
    // Empty texts stand for none (the return location before and after, the result, the log).
    struct Inputs {
        // The defaults describe a signed-in user online without an error, so a case names just
        // what departs from that.
        bool loggedIn = true;
        bool online = true;
        bool error = false;
        const char *returnBefore = "";
    };
    struct Case {
        const char *what;
        QString location;
        Inputs in;
        QString expected;
        // Checked in every case, because the guard also writes: it stores a location when it parks
        // the user offline and clears it when it hands it back.
        QString returnAfter;
        QString log;
    };
    const Inputs signedIn{};
    const Inputs signedOut{.loggedIn = false};
    // Reading the flags against the results gives the order: the set-up link wins over offline and
    // error, offline wins over an error, and an error wins over being signed out. In the
    // signed-out case the email is copied to its own parameter and the whole location is encoded
    // once more, so its %40 becomes %2540 inside redirect-url, while the copy keeps %40. A target
    // that fails the local-path check falls back to "/chat" and gets the log line without a
    // target.
    const std::vector<Case> cases{
        {"set-up link to its route: nothing else is asked", "ai.dorvo.app.setup://link/setup?deployment=x",
         {.loggedIn = false, .online = false, .error = true}, "", "", ""},
        {"set-up link elsewhere", "ai.dorvo.app.setup://link/chat?id=1", signedIn, "/login", "",
         "Unauthorized deep link access attempt to /chat, redirecting to login page"},
        {"offline, with an error held too", "/knowledge?id=A", {.online = false, .error = true}, "/no-connection",
         "/knowledge", ""},
        {"offline on the no-connection page", "/no-connection", {.online = false, .returnBefore = "/chat"}, "", "/chat",
         ""},
        {"back online with a return location", "/no-connection", {.returnBefore = "/settings/people"},
         "/settings/people", "", ""},
        {"back online without one", "/no-connection", signedIn, "/chat", "", ""},
        {"connection error, signed out", "/chat", {.loggedIn = false, .error = true}, "/error", "", ""},
        {"connection error on its page", "/error", {.error = true}, "", "", ""},
        {"error page without an error", "/error", signedIn, "/login", "", ""},
        {"signed in on login with a local target", "/login?redirect-url=%2Fknowledge%3Fid%3DA", signedIn,
         "/knowledge?id=A", "", "User authenticated, redirecting to URL from query parameter: /knowledge"},
        {"signed in on login, target with two slashes", "/login?redirect-url=%2F%2Fevil.example%2Fchat", signedIn,
         "/chat", "", "User is authenticated, redirecting to starting page"},
        {"signed in on login, target with scheme and host", "/login?redirect-url=https%3A%2F%2Fevil.example%2Fchat",
         signedIn, "/chat", "", "User is authenticated, redirecting to starting page"},
        {"signed in on login, target without leading slash", "/login?redirect-url=chat", signedIn, "/chat", "",
         "User is authenticated, redirecting to starting page"},
        {"signed in on login, target with a broken escape", "/login?redirect-url=%2Fchat%25zz", signedIn, "/chat", "",
         "User is authenticated, redirecting to starting page"},
        {"signed in on login without target", "/login", signedIn, "/chat", "",
         "User is authenticated, redirecting to starting page"},
        {"signed out anywhere: the whole location is the target", "/knowledge?id=A&email=ada%40example.com", signedOut,
         "/login?email=ada%40example.com&redirect-url=%2Fknowledge%3Fid%3DA%26email%3Dada%2540example.com", "",
         "User is not authenticated, redirecting to login"},
        {"set-up route without the scheme is a page like any other", "/setup?deployment=x", signedOut,
         "/login?redirect-url=%2Fsetup%3Fdeployment%3Dx", "", "User is not authenticated, redirecting to login"},
        {"signed out on login", "/login?email=a", signedOut, "", "", ""},
        {"signed in anywhere else", "/chat?id=1", signedIn, "", "", ""},
    };
    // Turns the table's empty texts into none. The guard's result is compared as an optional, so
    // an empty text returned in place of none would fail the case.
    const auto noneIfEmpty = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional(text); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture logs;
        // Fresh for each case, since the guard changes it.
        RouteGuardState guard;
        guard.isLoggedIn = c.in.loggedIn;
        guard.isOnline = c.in.online;
        guard.hasConnectionError = c.in.error;
        guard.returnLocation = noneIfEmpty(QString::fromLatin1(c.in.returnBefore));
        // Has to run before the two checks below, which look at what this call left in guard and
        // in the log.
        EXPECT_EQ(appRedirectGuard(stateFor(c.location), guard), noneIfEmpty(c.expected));
        EXPECT_EQ(guard.returnLocation, noneIfEmpty(c.returnAfter));
        EXPECT_EQ(logs.messages(), c.log.isEmpty() ? QStringList() : QStringList{c.log});
    }
}

TEST(AppRedirectGuardTest, NoLogCarriesTheQueryOfATarget)
{
    LogCapture logs;
    RouteGuardState guard;
    guard.isLoggedIn = true;
    // A location whose query carries a header with a token, as a tool's set-up link can. It has to
    // come back whole as the redirect, while the log may name just its path.
    const QString target = NewToolRoute{QStringLiteral("CRM"), std::nullopt, std::nullopt,
                                        QStringLiteral(R"({"Authorization":"Bearer sk-live-1"})"), std::nullopt}
                               .location();
    EXPECT_EQ(appRedirectGuard(stateFor(LoginRoute{std::nullopt, target}.location()), guard), target);
    // Stops here on another count, because the next line indexes the first record.
    ASSERT_EQ(logs.records.size(), 1u);
    EXPECT_EQ(logs.records[0].message, "User authenticated, redirecting to URL from query parameter: /knowledge/tools/new");
}

TEST(AppRouterTest, StartsOnLoginAndSignInLeadsToChat)
{
    RoutingFixture f;
    EXPECT_EQ(f.location(), "/login");
    // No navigation is asked for: the change of the login state alone makes the router run its
    // guard again.
    f.setLoggedIn(true);
    EXPECT_EQ(f.location(), "/chat");
    f.setLoggedIn(false);
    // Signing out remembers the page the user was on, so the next sign-in leads back to it.
    EXPECT_EQ(f.location(), "/login?redirect-url=%2Fchat");
}

TEST(AppRouterTest, SignedOutUserComesBackToTheAskedLocationAfterSignIn)
{
    RoutingFixture f;
    // The plus sign is the delicate part. It stands for a space in the query, so inside
    // redirect-url it has to become %2B; left as it is, it would be decoded to a space one step
    // too early. After sign-in the location is "folder+A" again and the route's argument reads
    // "folder A".
    f.go(QStringLiteral("/knowledge?id=folder+A&email=ada%40example.com"));
    EXPECT_EQ(f.location(),
              "/login?email=ada%40example.com&redirect-url=%2Fknowledge%3Fid%3Dfolder%2BA%26email%3Dada%2540example.com");
    EXPECT_EQ(LoginRoute::fromState(f.router->state()).email, "ada@example.com");
    f.setLoggedIn(true);
    EXPECT_EQ(f.location(), "/knowledge?id=folder+A&email=ada%40example.com");
    EXPECT_EQ(KnowledgeRouteArgs::fromState(f.router->state()).id, "folder A");
}

TEST(AppRouterTest, OfflineParksOnNoConnectionAndReturnsToThePathWithoutQuery)
{
    RoutingFixture f({.loggedIn = true});
    f.go(QStringLiteral("/knowledge?id=A"));
    f.setOnline(false);
    EXPECT_EQ(f.location(), "/no-connection");
    // The guard keeps the user on the parking page but still takes this path as the new return
    // location, in place of "/knowledge".
    f.go(QStringLiteral("/settings/personal"));
    EXPECT_EQ(f.location(), "/no-connection");
    f.setOnline(true);
    // The last location asked for while offline is the one to return to.
    EXPECT_EQ(f.location(), "/settings/personal");
    // The return location is stored as a path, so the "id=B" is gone after the connection comes
    // back.
    f.go(QStringLiteral("/knowledge?id=B"));
    f.setOnline(false);
    f.setOnline(true);
    EXPECT_EQ(f.location(), "/knowledge");
}

TEST(AppRouterTest, OfflineAtStartReturnsToLogin)
{
    RoutingFixture f({.online = false});
    EXPECT_EQ(f.location(), "/no-connection");
    f.setOnline(true);
    // Plain "/login" shows that the start location had been stored. With no return location the
    // guard would choose "/chat", and a signed-out user would end on
    // "/login?redirect-url=%2Fchat".
    EXPECT_EQ(f.location(), "/login");
}

TEST(AppRouterTest, ConnectionErrorPinsToErrorPageUntilCleared)
{
    RoutingFixture f({.loggedIn = true});
    f.go(QStringLiteral("/settings/preferences"));
    f.report(UnknownCriticalError{});
    EXPECT_EQ(f.location(), "/error");
    // A second error keeps the first: nothing changes.
    f.report(PersonalSpaceError{});
    EXPECT_EQ(f.location(), "/error");
    // The type of the held error is checked as well, because the location would be "/error" with
    // either of the two.
    EXPECT_TRUE(f.container().read(connectionErrorProvider)->state()->is<UnknownCriticalError>());
    f.go(QStringLiteral("/chat"));
    // Asking for another page does not get past a held error, nor is that page remembered for
    // later.
    EXPECT_EQ(f.location(), "/error");
    // Cleared: "/error" gives way to "/login", from where a signed-in user goes on to "/chat".
    f.clearError();
    EXPECT_EQ(f.location(), "/chat");
}

TEST(AppRouterTest, ClearedErrorOfASignedOutUserEndsOnLogin)
{
    RoutingFixture f;
    f.report(UnknownCriticalError{});
    EXPECT_EQ(f.location(), "/error");
    f.clearError();
    // Nothing was stored while the error was shown, so the login page carries no redirect-url.
    EXPECT_EQ(f.location(), "/login");
}

TEST(AppRouterTest, SetupLinkReachesOnlyItsOwnRoute)
{
    RoutingFixture f;
    const QString value = QStringLiteral(R"({"authIssuer":"https://auth.company.example","authClientId":"c","apiBaseUrl":"https://api.company.example"})");
    {
        // Scoped to the refused link, so the second link's records do not mix in.
        LogCapture logs;
        f.go(QStringLiteral("ai.dorvo.app.setup://link/chat?id=1"));
        EXPECT_EQ(f.location(), "/login");
        // Looks for the one line among the others, as the step to the login page may log more than
        // this.
        EXPECT_TRUE(logs.messages().contains(
            "Unauthorized deep link access attempt to /chat, redirecting to login page"));
    }
    // The refused link must not have left any servers waiting for confirmation.
    EXPECT_FALSE(f.container().read(pendingDeploymentProvider)->pending());
    // The value is encoded twice. One decoding of the query leaves text that is still encoded; the
    // plain issuer address read below shows that it is decoded a second time on the way to the
    // notifier.
    f.go(QStringLiteral("ai.dorvo.app.setup://link/setup?deployment=") + router::encodeQueryComponent(
                                                                                router::encodeQueryComponent(value)));
    EXPECT_EQ(f.location(), "/login");
    // The set-up route's own redirect handed the servers on for the user's confirmation.
    PendingDeploymentNotifier *pending = f.container().read(pendingDeploymentProvider);
    EXPECT_TRUE(pending->pending());
    EXPECT_EQ(pending->authIssuer(), "https://auth.company.example");
}

TEST(AppRouterTest, HomeOnWideWindowsIsTheChat)
{
    RoutingFixture f({.loggedIn = true, .width = 1300});
    f.go(QStringLiteral("/?id=t1"));
    EXPECT_EQ(f.location(), "/chat?id=t1");
    // Narrowing happens on "/chat", and "/?id=t1" has to be asked for again: on a narrow window
    // the home page stays and shows under its own name.
    f.setWidth(800);
    f.go(QStringLiteral("/?id=t1"));
    EXPECT_EQ(f.location(), "/?id=t1");
    EXPECT_EQ(f.router->state().name, "home");
    // Widening the window across the tablet breakpoint leaves the side-bar page.
    f.setWidth(1001);
    // The query survives the redirect that the new width sets off, so the open chat is kept.
    EXPECT_EQ(f.location(), "/chat?id=t1");
    // The children of "/" keep their own pages on any width.
    f.go(QStringLiteral("/focus-rooms"));
    EXPECT_EQ(f.location(), "/focus-rooms");
}

TEST(AppRouterTest, SettingsPagesFollowTheUsersRoleAndDeployment)
{
    struct Case {
        const char *what;
        // The fixture's start values, as role and deployment have to be in place before the
        // location is asked for.
        Start start;
        QString location;
        QString expected;
    };
    const char *member = "USER";
    const char *admin = "ADMIN";
    // Role and deployment count separately. A member is sent from people, teamspaces and
    // subscription to "/settings"; an administrator on premise loses subscription but keeps
    // people. An empty role stands for a user without details and is treated like a member.
    // Notifications leads to "/chat" even for an administrator, and usage is open to a member.
    const std::vector<Case> cases{
        {"member on people", {.loggedIn = true, .role = member}, "/settings/people", "/settings"},
        {"member on teamspaces", {.loggedIn = true, .role = member}, "/settings/teamspaces", "/settings"},
        {"member on subscription", {.loggedIn = true, .role = member}, "/settings/subscription", "/settings"},
        {"no details on people", {.loggedIn = true, .role = ""}, "/settings/people", "/settings"},
        {"admin on people", {.loggedIn = true, .role = admin}, "/settings/people", "/settings/people"},
        {"admin on teamspaces", {.loggedIn = true, .role = admin}, "/settings/teamspaces", "/settings/teamspaces"},
        {"admin on subscription", {.loggedIn = true, .role = admin}, "/settings/subscription", "/settings/subscription"},
        {"admin on premise on subscription", {.loggedIn = true, .role = admin, .onPremise = true},
         "/settings/subscription", "/settings"},
        {"admin on premise on people", {.loggedIn = true, .role = admin, .onPremise = true}, "/settings/people",
         "/settings/people"},
        {"notifications", {.loggedIn = true, .role = admin}, "/settings/notifications", "/chat"},
        {"member on usage", {.loggedIn = true, .role = member}, "/settings/usage", "/settings/usage"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RoutingFixture f(c.start);
        f.go(c.location);
        EXPECT_EQ(f.location(), c.expected);
        // Being turned away is a redirect to an existing page and must not look like an unmatched
        // location.
        EXPECT_FALSE(f.router->hasError());
    }
}

TEST(AppRouterTest, UnmatchedLocationShowsTheErrorPage)
{
    // Signed in, because for a signed-out user the guard would answer with the login page.
    RoutingFixture f({.loggedIn = true});
    f.go(QStringLiteral("/nowhere"));
    EXPECT_TRUE(f.router->hasError());
    ASSERT_EQ(f.router->pages().size(), 1u);
    EXPECT_TRUE(f.router->pages()[0].isError);
}

TEST(AppRouterTest, ChatPagesShareOnePage)
{
    RoutingFixture f({.loggedIn = true});
    // Takes the top page of the first branch of the outermost shell. The result is a copy, because
    // the vector it comes from ends with the lambda; at() throws if the shell or branch is not
    // there.
    const auto branchTop = [&] {
        const std::vector<router::Page> pages = f.router->pages();
        return pages.at(0).branches.at(0).back();
    };
    f.go(QStringLiteral("/chat"));
    EXPECT_EQ(branchTop().key, kSharedChatLayoutKey);
    f.go(QStringLiteral("/chat/fr/r1?id=t1"));
    EXPECT_EQ(branchTop().key, kSharedChatLayoutKey);
    f.go(QStringLiteral("/focus-rooms"));
    EXPECT_EQ(branchTop().key, kSharedChatLayoutKey);
    f.go(QStringLiteral("/focus-rooms/new"));
    // The name shows that the right page is on top, so the differing key below is not simply that
    // of some other page.
    EXPECT_EQ(branchTop().name, "newFocusRoom");
    EXPECT_NE(branchTop().key, kSharedChatLayoutKey);
    f.go(QStringLiteral("/settings/usage"));
    // Each shell keeps its own selected branch: the settings shell sits inside the main shell, so
    // one location sets both.
    EXPECT_EQ(f.router->currentBranch("mainShell"), 2);
    EXPECT_EQ(f.router->currentBranch("settingsShell"), 7);
}

TEST(AppRouterTest, NavigationBreadcrumbsCarryPathsOnly)
{
    RoutingFixture f({.loggedIn = true});
    // Drops the breadcrumbs of the start and the login, so the two navigations below are numbers 0
    // and 1.
    f.reporter().breadcrumbs.clear();
    f.go(QStringLiteral("/chat?id=t1"));
    f.go(NewToolRoute{QStringLiteral("CRM"), std::nullopt, std::nullopt, QStringLiteral(R"({"Authorization":"sk-live"})"),
                      std::nullopt}
             .location());
    ASSERT_EQ(f.reporter().breadcrumbs.size(), 2u);
    const Breadcrumb &first = f.reporter().breadcrumbs[0];
    const Breadcrumb &second = f.reporter().breadcrumbs[1];
    EXPECT_EQ(first.category, "navigation");
    EXPECT_EQ(first.type, "navigation");
    EXPECT_EQ(first.data.at(QStringLiteral("to")), "/chat");
    // The first location had "?id=t1", so the query must be cut from the origin as well as from
    // the destination.
    EXPECT_EQ(second.data.at(QStringLiteral("from")), "/chat");
    EXPECT_EQ(second.data.at(QStringLiteral("to")), "/knowledge/tools/new");
    // Covers every entry of the data, so a query under some other key would be found too.
    for (const Breadcrumb &crumb : f.reporter().breadcrumbs) {
        for (const auto &[key, value] : crumb.data)
            EXPECT_FALSE(value.contains(u'?')) << key.toStdString() << "=" << value.toStdString();
    }
}

TEST(AppRouterTest, DisposalStopsListening)
{
    // Router and reporter are held here beyond the fixture's life, so the router can still be used
    // once the fixture is gone.
    std::shared_ptr<router::Router> router;
    std::shared_ptr<fakes::FakeCrashReporter> reporter;
    {
        RoutingFixture f({.loggedIn = true});
        router = f.router;
        reporter = f.reporterHandle();
        // Leaves the router on a page other than "/chat", so the later call is a real change of
        // location.
        f.go(QStringLiteral("/dev"));
    }
    // The process's reporter would take breadcrumbs from a listener that was left behind.
    setAppCrashReporter(reporter);
    const std::size_t before = reporter->breadcrumbs.size();
    router->go(QStringLiteral("/chat"));
    test_routing::settle();
    // Reset ahead of the expectations, so the process-wide reporter does not stay set for the
    // tests that follow.
    setAppCrashReporter(nullptr);
    // Proves that the navigation took place; without it, an unchanged breadcrumb count would say
    // nothing.
    EXPECT_EQ(router->location(), "/chat");
    EXPECT_EQ(reporter->breadcrumbs.size(), before);
}

}  // namespace
}  // namespace dorvo::shell
