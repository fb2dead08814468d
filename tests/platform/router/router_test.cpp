/*
 * Drives a Router through its navigation calls and compares the location, page stack and signals
 * that result. Each test makes a RouterFixture first and the router after it, and flips the
 * fixture's flags to change what the redirects decide. Stacks are mostly compared through
 * describe(), which folds the page tree into one line. The location and the stack are up to date
 * when a call returns, whereas locationChanged is queued, so the test that listens to it has to
 * call runQueued().
 */
#include "router_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace dorvo::router;
using namespace dorvo::router::testing;

namespace {

// The names of a stack's pages, top-level first; a shell shows as name[branch](its active stack).
QString describe(const std::vector<Page> &stack)
{
    QStringList parts;
    for (const Page &page : stack) {
        if (page.isShell) {
            // Descends into the active branch only, so the pages of hidden branches don't appear.
            // main[2](settingsShell[1](personal)) means that branch 2 of main is active and,
            // inside it, branch 1 of the nested shell.
            parts.append(QStringLiteral("%1[%2](%3)")
                             .arg(page.name)
                             .arg(page.branchIndex)
                             .arg(describe(page.branches.at(page.branchIndex))));
        } else {
            // An error page shows as !error whatever its name is, so it can't be mistaken for a
            // route.
            parts.append(page.isError ? QStringLiteral("!error") : page.name);
        }
    }
    return parts.join(u' ');
}

// Searches depth first through all branches, hidden ones included, unlike describe(). Returns null
// when no shell has the name. The result points into the given stack, which has to outlive it.
const Page *findShell(const std::vector<Page> &stack, const QString &name)
{
    for (const Page &page : stack) {
        if (page.isShell && page.name == name)
            return &page;
        for (const auto &branch : page.branches) {
            if (const Page *found = findShell(branch, name))
                return found;
        }
    }
    return nullptr;
}

// Follows the active branches down to the first page that is no shell. The stack and each active
// branch must hold at least one page, and the result refers into the stack.
const Page &topPage(const std::vector<Page> &stack)
{
    const Page &top = stack.back();
    return top.isShell ? topPage(top.branches.at(top.branchIndex)) : top;
}

TEST(RouterTest, MatchesPathsWithParametersThroughShells)
{
    struct Case {
        QString location;
        QString name;  // empty: no route matches
        QString matchedLocation;
        QString fullPath;
        QHash<QString, QString> parameters;
    };
    // Paths are split into segments before they are decoded: a%2Fb%20c is one segment,
    // matchedLocation keeps its escapes, and the parameter reads "a/b c". When nothing matches,
    // matchedLocation still holds the path that was asked for, while fullPath and the parameters
    // are empty.
    const Case cases[] = {
        {QStringLiteral("/chat"), QStringLiteral("chat"), QStringLiteral("/chat"), QStringLiteral("/chat"), {}},
        {QStringLiteral("/chat/?id=1"), QStringLiteral("chat"), QStringLiteral("/chat"), QStringLiteral("/chat"), {}},
        {QStringLiteral("/chat/tools"), QStringLiteral("chatTools"), QStringLiteral("/chat/tools"),
         QStringLiteral("/chat/tools"), {}},
        {QStringLiteral("/chat/fr/a%2Fb%20c?id=t"), QStringLiteral("roomChat"), QStringLiteral("/chat/fr/a%2Fb%20c"),
         QStringLiteral("/chat/fr/:frId"), {{QStringLiteral("frId"), QStringLiteral("a/b c")}}},
        {QStringLiteral("/knowledge?id=f1"), QStringLiteral("knowledge"), QStringLiteral("/knowledge"),
         QStringLiteral("/knowledge"), {}},
        {QStringLiteral("/knowledge/file/f%C3%BC"), QStringLiteral("file"), QStringLiteral("/knowledge/file/f%C3%BC"),
         QStringLiteral("/knowledge/file/:fileId"), {{QStringLiteral("fileId"), QStringLiteral("fü")}}},
        {QStringLiteral("/settings/personal"), QStringLiteral("personal"), QStringLiteral("/settings/personal"),
         QStringLiteral("/settings/personal"), {}},
        {QStringLiteral("ai.dorvo.app.setup:///setup?deployment=x"), QStringLiteral("setup"), QStringLiteral("/setup"),
         QStringLiteral("/setup"), {}},
        // No match: unknown paths, a missing parameter, a segment too many, another case.
        {QStringLiteral("/nowhere"), {}, QStringLiteral("/nowhere"), {}, {}},
        {QStringLiteral("/chat/fr"), {}, QStringLiteral("/chat/fr"), {}, {}},
        {QStringLiteral("/chat/fr/x/y"), {}, QStringLiteral("/chat/fr/x/y"), {}, {}},
        {QStringLiteral("/Chat"), {}, QStringLiteral("/Chat"), {}, {}},
    };
    RouterFixture fixture;
    auto router = fixture.make();
    // One router serves all cases, so a result must not depend on where the router stood before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        router->go(c.location);
        // The location comes back as it was given, while matchedLocation is normalized:
        // /chat/?id=1 keeps its slash and query here but matches as /chat.
        EXPECT_EQ(router->location(), c.location);
        EXPECT_EQ(router->hasError(), c.name.isEmpty());
        const RouteState state = router->state();
        EXPECT_EQ(state.name, c.name);
        EXPECT_EQ(state.matchedLocation, c.matchedLocation);
        EXPECT_EQ(state.fullPath, c.fullPath);
        EXPECT_EQ(state.pathParameters, c.parameters);
    }
}

TEST(RouterTest, UnmatchedLocationShowsTheErrorPageUntilTheNextNavigation)
{
    RouterFixture fixture;
    auto router = fixture.make();
    router->go(QStringLiteral("/nowhere?x=1"));
    EXPECT_EQ(describe(router->pages()), QStringLiteral("!error"));
    EXPECT_TRUE(router->errorMessage().contains(QLatin1String("/nowhere?x=1")));
    // The error page replaces the whole stack, so there is nothing below it to return to.
    EXPECT_FALSE(router->canPop());
    // %zz is no valid escape, so this location fails when it is parsed and not when it is matched.
    // Both end in the same error state.
    router->go(QStringLiteral("/%zz"));
    EXPECT_TRUE(router->hasError());
    router->go(QStringLiteral("/knowledge"));
    EXPECT_FALSE(router->hasError());
    EXPECT_EQ(describe(router->pages()), QStringLiteral("main[1](knowledge)"));
}

TEST(RouterTest, PagesSeeTheirParametersAndQuery)
{
    RouterFixture fixture;
    auto router = fixture.make();
    router->go(QStringLiteral("/chat/fr/r%201?id=t+1&id=t2"));
    // stackForView() gives the page tree as maps and lists. The routes are inside the shell, so
    // the single entry at the top is main.
    const QVariantMap shell = router->stackForView().at(0).toMap();
    EXPECT_EQ(shell.value(QStringLiteral("isShell")), true);
    EXPECT_EQ(shell.value(QStringLiteral("branchIndex")), 0);
    const QVariantList branch = shell.value(QStringLiteral("branches")).toList().at(0).toList();
    ASSERT_EQ(branch.size(), 2);  // home below the room's chat
    const QVariantMap page = branch.at(1).toMap();
    EXPECT_EQ(page.value(QStringLiteral("name")), QStringLiteral("roomChat"));
    EXPECT_EQ(page.value(QStringLiteral("key")), QStringLiteral("shared_chat"));
    EXPECT_EQ(page.value(QStringLiteral("params")).toMap().value(QStringLiteral("frId")), QStringLiteral("r 1"));
    // A plus sign in the query reads as a space, and the first of two values with the same name
    // wins: t+1 becomes "t 1" and t2 is not seen. The location checked next keeps the raw text.
    EXPECT_EQ(page.value(QStringLiteral("query")).toMap().value(QStringLiteral("id")), QStringLiteral("t 1"));
    EXPECT_EQ(page.value(QStringLiteral("location")), QStringLiteral("/chat/fr/r%201?id=t+1&id=t2"));
    // Each page carries the part of the path matched at its own level, so home has "/" although
    // the router is at the room's chat.
    EXPECT_EQ(branch.at(0).toMap().value(QStringLiteral("matchedLocation")), QStringLiteral("/"));
}

TEST(RouterTest, GuardRunsFirstThenRouteRedirectsUntilNothingRedirects)
{
    RouterFixture fixture;
    auto router = fixture.make();
    // Drops what the redirects logged while the router was being built.
    fixture.calls.clear();

    // The guard passes "/", the home route sends it to "/chat", which both pass.
    router->go(QStringLiteral("/?id=7"));
    EXPECT_EQ(router->location(), QStringLiteral("/chat?id=7"));
    // Each redirect starts a new round in which the guard comes first again. Home appears in the
    // second round as well because it is the parent of chat.
    EXPECT_EQ(fixture.calls, (QStringList{QStringLiteral("guard /?id=7"), QStringLiteral("home /?id=7"),
                                          QStringLiteral("guard /chat?id=7"), QStringLiteral("home /chat?id=7")}));

    // Signed out: the guard's redirect to the login page wins before any route's.
    fixture.signedIn = false;
    fixture.calls.clear();
    router->go(QStringLiteral("/settings/people"));
    EXPECT_EQ(router->location(), QStringLiteral("/login?redirect-url=%2Fsettings%2Fpeople"));
    EXPECT_EQ(fixture.calls.first(), QStringLiteral("guard /settings/people"));
    // When the guard redirects, the routes of the refused location are not asked at all.
    EXPECT_FALSE(fixture.calls.contains(QStringLiteral("people /settings/people")));

    // Signed in, not an administrator: login → people (guard) → settings (route).
    fixture.signedIn = true;
    router->go(QStringLiteral("/login?redirect-url=%2Fsettings%2Fpeople"));
    EXPECT_EQ(router->location(), QStringLiteral("/settings"));
    fixture.admin = true;
    router->go(QStringLiteral("/settings/people"));
    EXPECT_EQ(router->location(), QStringLiteral("/settings/people"));
}

TEST(RouterTest, TheGuardSeesTheSchemeOfADeepLink)
{
    RouterFixture fixture;
    auto router = fixture.make();
    router->go(QStringLiteral("ai.dorvo.app.setup:///chat"));
    EXPECT_EQ(router->location(), QStringLiteral("/chat"));  // via "/login", signed in
    router->go(QStringLiteral("ai.dorvo.app.setup:///setup?deployment=abc"));
    // An accepted location keeps its scheme. A redirected one takes over the redirect's target as
    // it is, which is why the location above ended without a scheme.
    EXPECT_EQ(router->location(), QStringLiteral("ai.dorvo.app.setup:///setup?deployment=abc"));
    EXPECT_EQ(router->uri().scheme(), QStringLiteral("ai.dorvo.app.setup"));
}

TEST(RouterTest, GoingIsLoggedWithoutTheQuery)
{
    RouterFixture fixture;
    RouterConfig config = fixture.config();
    QStringList messages;
    // The hook is set before the configuration is moved into the router.
    config.log = [&messages](const QString &message) { messages.append(message); };
    Router router(std::move(config));
    messages.clear();
    router.go(QStringLiteral("/knowledge?id=secret-token"));
    router.go(QStringLiteral("ai.dorvo.app.setup:///setup?deployment=secret#x"));
    router.go(QStringLiteral("/%zz?key=secret"));
    // One message for each go(), with the path alone: scheme, query and fragment are left out. The
    // text that can't be parsed is not quoted even in part.
    EXPECT_EQ(messages, (QStringList{QStringLiteral("going to /knowledge"), QStringLiteral("going to /setup"),
                                     QStringLiteral("going to (unparsable location)")}));
}

TEST(RouterTest, RedirectLoopsAndOverlongChainsEndOnTheErrorPage)
{
    struct Case {
        QString location;
        QString finalLocation;  // empty: the error page
        QString errorPart;
    };
    // /loop-a leads to /loop-b and back, which is reported as a loop after two redirects, before
    // the limit on their number matters. /hop/5 uses up the five redirects that are allowed, and
    // /hop/6 would need a sixth.
    const Case cases[] = {
        {QStringLiteral("/loop-a"), {}, QStringLiteral("redirect loop")},
        {QStringLiteral("/hop/4"), QStringLiteral("/hop/0"), {}},
        {QStringLiteral("/hop/5"), QStringLiteral("/hop/0"), {}},  // exactly the limit of five
        {QStringLiteral("/hop/6"), {}, QStringLiteral("too many redirects")},
    };
    RouterFixture fixture;
    auto router = fixture.make();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location.toStdString());
        router->go(c.location);
        if (c.finalLocation.isEmpty()) {
            EXPECT_TRUE(router->hasError());
            EXPECT_TRUE(router->errorMessage().contains(c.errorPart)) << router->errorMessage().toStdString();
            EXPECT_EQ(describe(router->pages()), QStringLiteral("!error"));
        } else {
            EXPECT_FALSE(router->hasError());
            EXPECT_EQ(router->location(), c.finalLocation);
        }
    }
}

TEST(RouterTest, RefreshRunsTheGuardAgainOnTheCurrentLocation)
{
    RouterFixture fixture;
    auto router = fixture.make();
    router->go(QStringLiteral("/knowledge?id=f 1"));
    router->push(QStringLiteral("/knowledge/file/x"));
    // Attached after the navigation above, so it counts what the refreshes change and nothing
    // else.
    QSignalSpy changed(router.get(), &Router::stackChanged);

    // Nothing the guard reads changed: the stack stays as it is, pushed page included.
    router->refresh();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(router->canPop());

    fixture.signedIn = false;
    router->refresh();
    // The top page's location is what the guard sees and keeps in redirect-url. The page that was
    // below it is gone.
    EXPECT_EQ(router->location(), QStringLiteral("/login?redirect-url=%2Fknowledge%2Ffile%2Fx"));
    EXPECT_FALSE(router->canPop());

    fixture.signedIn = true;
    // This refresh starts from the login location, and the guard's way back leads to the address
    // in its redirect-url.
    router->refresh();
    EXPECT_EQ(router->location(), QStringLiteral("/knowledge/file/x"));
    // One signal for each refresh that changed the stack, not one for each redirect; the first
    // refresh added none.
    EXPECT_EQ(changed.count(), 2);
}

TEST(RouterTest, RefreshIsASlotForTheGuardsInputs)
{
    RouterFixture fixture;
    auto router = fixture.make();
    QObject signedIn;  // its name change stands in for a notifier of the guard's inputs
    // Qt lets a slot take fewer arguments than its signal sends, so refresh() can be connected
    // without a wrapper. Both objects live in one thread, so the call is direct and the location
    // has changed by the time setObjectName() returns.
    QObject::connect(&signedIn, &QObject::objectNameChanged, router.get(), &Router::refresh);
    router->go(QStringLiteral("/settings"));
    fixture.signedIn = false;
    signedIn.setObjectName(QStringLiteral("false"));
    EXPECT_EQ(router->location(), QStringLiteral("/login?redirect-url=%2Fsettings"));
}

TEST(RouterTest, GoReplacesPushStacksAndPopReturns)
{
    RouterFixture fixture;
    auto router = fixture.make();

    router->go(QStringLiteral("/knowledge?id=a"));
    EXPECT_EQ(describe(router->pages()), QStringLiteral("main[1](knowledge)"));
    EXPECT_FALSE(router->canPop());
    // The last page is never popped: the call reports false, and the page is still there for the
    // push below.
    EXPECT_FALSE(router->pop());

    router->push(QStringLiteral("/knowledge/file/f1"));
    EXPECT_EQ(describe(router->pages()), QStringLiteral("main[1](knowledge file)"));
    router->push(QStringLiteral("/knowledge/file/f1"));  // the same location twice: two pages
    EXPECT_EQ(describe(router->pages()), QStringLiteral("main[1](knowledge file file)"));
    EXPECT_TRUE(router->pop());
    EXPECT_TRUE(router->pop());
    EXPECT_EQ(router->location(), QStringLiteral("/knowledge?id=a"));  // the page below, query kept

    // go to a child route: the parent's page is below it; pop leads to the parent's location.
    router->go(QStringLiteral("/knowledge/file/f1"));
    EXPECT_EQ(describe(router->pages()), QStringLiteral("main[1](knowledge file)"));
    EXPECT_TRUE(router->canPop());
    EXPECT_TRUE(router->pop());
    // No query this time: go() built the parent's page from the route tree and the path. The page
    // popped back to earlier had been opened with ?id=a itself and kept it.
    EXPECT_EQ(router->location(), QStringLiteral("/knowledge"));
    EXPECT_EQ(router->state().name, QStringLiteral("knowledge"));

    // go drops what was pushed; replace swaps the top page only.
    router->push(QStringLiteral("/knowledge/file/f2"));
    router->replace(QStringLiteral("/knowledge/file/f3"));
    EXPECT_EQ(describe(router->pages()), QStringLiteral("main[1](knowledge file)"));
    EXPECT_EQ(router->location(), QStringLiteral("/knowledge/file/f3"));
    router->go(QStringLiteral("/settings"));
    EXPECT_EQ(describe(router->pages()), QStringLiteral("main[2](settingsShell[0](settings))"));
    EXPECT_FALSE(router->canPop());

    // A pushed location passes the redirects too.
    fixture.signedIn = false;
    router->push(QStringLiteral("/knowledge"));
    // The login route is outside the shell, so its page lies on top of main and not inside a
    // branch. The pages below stay, since a redirected push still only adds to the stack.
    EXPECT_EQ(describe(router->pages()), QStringLiteral("main[2](settingsShell[0](settings)) login"));
}

TEST(RouterTest, ShellBranchesKeepTheirStacks)
{
    RouterFixture fixture;
    auto router = fixture.make();
    // Leaves each branch of main in a different state: 0 with a pushed page, 1 with a query, 2
    // with a branch of the nested shell other than its first.
    router->go(QStringLiteral("/chat?id=t1"));
    router->push(QStringLiteral("/chat/tools"));
    router->go(QStringLiteral("/knowledge?id=a"));
    router->go(QStringLiteral("/settings/personal"));

    // Every branch shown so far keeps its pages while another is active.
    const std::vector<Page> pages = router->pages();
    EXPECT_EQ(describe(pages), QStringLiteral("main[2](settingsShell[1](personal))"));
    // describe() leaves out hidden branches, so they are read from the shell page itself.
    const Page *main = findShell(pages, QStringLiteral("main"));
    ASSERT_TRUE(main);
    // Home and chat come from go(), and chatTools is the page pushed on top of them.
    EXPECT_EQ(describe(main->branches.at(0)), QStringLiteral("home chat chatTools"));
    EXPECT_EQ(describe(main->branches.at(1)), QStringLiteral("knowledge"));
    EXPECT_EQ(main->branches.at(1).back().state.uri.toString(), QStringLiteral("/knowledge?id=a"));
    EXPECT_EQ(router->currentBranch(QStringLiteral("main")), 2);
    EXPECT_EQ(router->currentBranch(QStringLiteral("settingsShell")), 1);

    // Going back to a branch brings its stack back, pushed page and query included.
    router->goBranch(QStringLiteral("main"), 0);
    // The restored location is that of the branch's top page, here the pushed one.
    EXPECT_EQ(router->location(), QStringLiteral("/chat/tools"));
    EXPECT_TRUE(router->canPop());
    EXPECT_TRUE(router->pop());
    EXPECT_EQ(router->location(), QStringLiteral("/chat?id=t1"));
    router->goBranch(QStringLiteral("main"), 2);
    EXPECT_EQ(router->location(), QStringLiteral("/settings/personal"));

    // The nested shell remembers its own branches; a branch never shown starts at its first route.
    router->goBranch(QStringLiteral("settingsShell"), 0);
    EXPECT_EQ(router->location(), QStringLiteral("/settings"));
    const Page *settings = findShell(router->pages(), QStringLiteral("settingsShell"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(describe(settings->branches.at(1)), QStringLiteral("personal"));
    // A branch that was never shown has no pages at all; they are not prepared in advance.
    EXPECT_TRUE(settings->branches.at(2).empty());

    // Reset forgets the branch's stack and goes to its initial location.
    router->resetBranch(QStringLiteral("main"), 0);
    // Neither the pushed page nor the earlier ?id=t1 comes back: /chat is the initial location set
    // for this branch.
    EXPECT_EQ(router->location(), QStringLiteral("/chat"));
    EXPECT_EQ(describe(router->pages()), QStringLiteral("main[0](home chat)"));

    // A remembered branch whose location the guard now refuses goes where the guard says.
    router->goBranch(QStringLiteral("main"), 1);
    // Hides branch 1 again while the user is still signed in, so that it is remembered with
    // /knowledge?id=a before the guard's answer changes.
    router->go(QStringLiteral("/chat"));
    fixture.signedIn = false;
    router->goBranch(QStringLiteral("main"), 1);
    // The remembered location passes the guard with the flags as they are now, and its query ends
    // up encoded in redirect-url.
    EXPECT_EQ(router->location(), QStringLiteral("/login?redirect-url=%2Fknowledge%3Fid%3Da"));
}

TEST(RouterTest, PageKeysDecideWhatIsTheSamePage)
{
    RouterFixture fixture;
    auto router = fixture.make();
    // Returns the key as a copy, so two results can be compared although the second call has
    // changed the stack.
    auto topKey = [&](const QString &location) {
        router->go(location);
        return topPage(router->pages()).key;
    };
    // Routes sharing a constant key are one page, whatever their location.
    EXPECT_EQ(topKey(QStringLiteral("/chat?id=1")), QStringLiteral("shared_chat"));
    EXPECT_EQ(topKey(QStringLiteral("/chat/fr/r1?id=2")), QStringLiteral("shared_chat"));
    // Otherwise the matched location is the key: a query change keeps it, a path change not.
    EXPECT_EQ(topKey(QStringLiteral("/knowledge?id=a")), topKey(QStringLiteral("/knowledge?id=b")));
    EXPECT_NE(topKey(QStringLiteral("/knowledge/file/x")), topKey(QStringLiteral("/knowledge/file/y")));
    // The shell page keeps its key across its branches, so the shell is updated, not rebuilt.
    router->go(QStringLiteral("/chat"));
    const QString shellKey = router->pages().back().key;
    router->go(QStringLiteral("/settings"));
    // chat and settings are in different branches of main, yet the page at the top level keeps one
    // key.
    EXPECT_EQ(router->pages().back().key, shellKey);
}

TEST(RouterTest, LocationListenersRunQueuedInPostingOrder)
{
    RouterFixture fixture;
    auto router = fixture.make();
    // Delivers whatever was posted while the router was being built, so that it is not counted
    // below.
    runQueued();
    QStringList events;
    QObject::connect(router.get(), &Router::locationChanged, router.get(),
                     [&] { events.append(QStringLiteral("location ") + router->location()); });

    router->go(QStringLiteral("/knowledge?id=a"));
    EXPECT_TRUE(events.isEmpty());  // not while the caller is still running
    // go() has already posted its notification, so this call lands behind it in the queue and has
    // to run second.
    QMetaObject::invokeMethod(router.get(), [&] { events.append(QStringLiteral("caller's next step")); },
                              Qt::QueuedConnection);
    runQueued();
    EXPECT_EQ(events, (QStringList{QStringLiteral("location /knowledge?id=a"), QStringLiteral("caller's next step")}));

    // Going where the router already is changes no location: no notification.
    events.clear();
    router->go(QStringLiteral("/knowledge?id=a"));
    router->refresh();
    runQueued();
    EXPECT_TRUE(events.isEmpty());

    router->push(QStringLiteral("/knowledge/file/f"));
    router->pop();
    runQueued();
    // Two changes give two notifications although the location ends where it began, so waiting
    // ones are not merged. Both run after the pop and would read the same location, which is why
    // the number alone is compared.
    EXPECT_EQ(events.size(), 2);
}

}  // namespace
