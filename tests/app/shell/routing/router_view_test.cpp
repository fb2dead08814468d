/*
 * Loads the router's QML view into a window and checks which pages it shows for a location. The
 * fixture starts an engine whose container is the routing fixture's own, so a change made in C++
 * reaches QML and a call made in QML changes the location the test reads. What is shown is read
 * back by walking the visible items and joining their route names. load has to come first in each
 * test, as everything else works on the objects it creates.
 */
#include "../session/session_fakes.h"
#include "routing_fixture.h"

#include <dorvo/shell/texts.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>

#include "app_modules.h"

namespace dorvo::shell {
namespace {

using test_routing::RoutingFixture;
using test_routing::Start;

// The router's view over the app's router in a window; warnings of QML fail the test.
class RouterViewTest : public ::testing::Test {
protected:
    // Builds the scene in a fixed order: modules and warning handler, container and texts on the
    // engine, then the component. It returns void because the ASSERT macros leave the function
    // with a plain return.
    void load(Start start)
    {
        dorvo::app::importQmlModules();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_warnings = std::make_shared<QStringList>();
        // The lambda holds its own share of the list. m_warnings is the last member and so the
        // first to be destroyed, while the root item and the engine can still emit warnings after
        // it.
        QObject::connect(&m_engine, &QQmlEngine::warnings, &m_engine, [warnings = m_warnings](const QList<QQmlError> &list) {
            for (const QQmlError &error : list)
                warnings->append(error.toString());
        });
        // The login screen's session, with an identity client that never leaves the machine.
        m_fixture = std::make_unique<RoutingFixture>(
            start, std::vector<state::Override>{
                       secureStoreProvider.overrideWithValue(std::make_shared<oidc::MemorySecureStore>()),
                       browserSessionProvider.overrideWithValue(std::make_shared<fakes::FakeBrowserSession>()),
                       userManagerFactoryProvider.overrideWithValue(
                           [](oidc::OidcConfig config, std::shared_ptr<oidc::SecureStore> tokens,
                              std::shared_ptr<oidc::BrowserSession>) -> std::unique_ptr<oidc::UserManager> {
                               return std::make_unique<fakes::FakeUserManager>(std::move(config), std::move(tokens));
                           })});
        // Set before the component is created, since the QML below passes no container to
        // AppNavigation and the engine is what links the two.
        state::Container::setForEngine(m_engine, &m_fixture->container());
        m_texts = std::make_unique<AppTexts>(lookupAppLocalizations(QStringLiteral("en")));
        applyTextsToQml(m_engine, m_texts->localizations());
        QQmlComponent component(&m_engine);
        // The width of the root item feeds windowWidth, so a test changes the layout by resizing
        // the root. The aliases let the C++ side reach navigation and view by property name.
        component.setData(R"(
            import QtQuick
            import Dorvo.Shell
            import Dorvo.Shell.Routing
            Item {
                id: root
                required property AppTexts texts
                property alias navigation: navigation
                property alias view: view
                AppNavigation { id: navigation; windowWidth: root.width }
                AppRouterView {
                    id: view
                    anchors.fill: parent
                    router: navigation.router
                    texts: root.texts
                }
            })",
                          QUrl(QStringLiteral("qrc:/router_view_test.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // texts is a required property and has to be given at creation. Width comes with it, so
        // the first routing decision already sees start.width and not 0.
        m_root.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("texts"), QVariant::fromValue(m_texts.get())},
                                                   {QStringLiteral("width"), start.width},
                                                   {QStringLiteral("height"), 800}})));
        ASSERT_TRUE(m_root) << component.errorString().toStdString();
        m_window.resize(int(start.width), 800);
        // Sets the visual parent, which is what places the item in the window; m_root goes on
        // owning it.
        m_root->setParentItem(m_window.contentItem());
        test_routing::settle();
    }

    // The names of the shown items from the root page inward, joined by " > " (frames and
    // wrappers are named after their routes; a wrapper and the frame inside it count once).
    std::string shownRoutes() const
    {
        // Replaced pages are destroyed on a later turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList names;
        collect(m_root->property("view").value<QQuickItem *>(), names);
        // std::unique drops equal neighbours, so "mainShell, mainShell, navigationShell" becomes
        // "mainShell > navigationShell". The same name further along the path would stay.
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names.join(QStringLiteral(" > ")).toStdString();
    }

    // Walks depth first and adds a parent before its children, which gives the order from the
    // outside in. A hidden item ends the walk for its whole subtree, so the pages of branches in
    // the background do not appear.
    static void collect(QQuickItem *item, QStringList &names)
    {
        if (!item || !item->isVisible())
            return;
        // An item counts when it has both a route property and an object name; one without them is
        // passed over, but its children are still searched.
        if (item->property("route").isValid() && !item->objectName().isEmpty())
            names.append(item->objectName());
        for (QQuickItem *child : item->childItems())
            collect(child, names);
    }

    void go(const QString &location) { m_fixture->go(location); }

    // Members are destroyed in reverse order, so the root item goes before the texts and the
    // container it uses, and the engine goes last. Keep m_root below these when adding members.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<RoutingFixture> m_fixture;
    std::unique_ptr<AppTexts> m_texts;
    std::unique_ptr<QQuickItem> m_root;
    std::shared_ptr<QStringList> m_warnings;
};

TEST_F(RouterViewTest, EachRouteShowsItsPageInItsShells)
{
    // An administrator, because a member would be redirected away from "/settings/people".
    load({.loggedIn = true, .role = "ADMIN"});
    const std::vector<std::pair<QString, std::string>> cases{
        {"/dev", "mainShell > navigationShell > developer"},
        {"/chat?id=t1", "mainShell > navigationShell > chat > chatSectionPageSlot"},
        {"/knowledge/tools/new?name=CRM", "mainShell > navigationShell > newTool"},
        {"/settings/personal", "mainShell > navigationShell > settingsShell > personalSettings"},
        {"/settings/people", "mainShell > navigationShell > settingsShell > peopleSettings"},
        {"/settings/preferences", "mainShell > navigationShell > settingsShell > preferencesSettings"},
        {"/nowhere", "pageNotFound"},
        {"/settings/usage", "mainShell > navigationShell > settingsShell > usageSettings"},
        {"/settings", "mainShell > navigationShell > settingsShell > settings > personalSettings"},
    };
    // One window goes through the locations in turn, so each step also shows that the previous
    // page has left. "/nowhere" has no shell around it, and the location after it has to bring the
    // shells back.
    for (const auto &[location, shown] : cases) {
        SCOPED_TRACE(location.toStdString());
        go(location);
        EXPECT_EQ(shownRoutes(), shown);
    }
    m_fixture->report(UnknownCriticalError{});
    EXPECT_EQ(shownRoutes(), "error");
    // The page's own way out goes through the router.
    QQuickItem *page = m_root->findChild<QQuickItem *>(QStringLiteral("error"));
    // The page is a wrapper named after its route; the screen with the retry method is its first
    // child.
    ASSERT_TRUE(page && !page->childItems().isEmpty());
    QMetaObject::invokeMethod(page->childItems().at(0), "retry");
    test_routing::settle();
    // Retrying clears the error; the guard then leads from "/error" to "/login" and, as the user
    // is signed in, on to "/chat".
    EXPECT_EQ(m_fixture->location(), "/chat");
    EXPECT_EQ(shownRoutes(), "mainShell > navigationShell > chat > chatSectionPageSlot");
    // Checked at the end, so a warning from any of the pages above counts; the list is printed on
    // failure.
    EXPECT_TRUE(m_warnings->isEmpty()) << m_warnings->join(QLatin1Char('\n')).toStdString();
}

TEST_F(RouterViewTest, SignedOutSeesTheLoginScreenWithTheLocationsFields)
{
    load({.loggedIn = false});
    go(QStringLiteral("/knowledge?id=A&email=ada%40example.com"));
    EXPECT_EQ(shownRoutes(), "login");
    QQuickItem *page = m_root->findChild<QQuickItem *>(QStringLiteral("login"));
    ASSERT_TRUE(page);
    // value(0) gives null for an empty list where at(0) would assert, so a page without a screen
    // fails in the line below.
    QQuickItem *screen = page->childItems().value(0);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->property("email").toString(), "ada@example.com");
    // The email reaches the screen decoded, but the target keeps its own escapes, since it is
    // itself a location to be parsed later.
    EXPECT_EQ(screen->property("redirectUrl").toString(), "/knowledge?id=A&email=ada%40example.com");
    EXPECT_TRUE(m_warnings->isEmpty()) << m_warnings->join(QLatin1Char('\n')).toStdString();
}

TEST_F(RouterViewTest, WindowWidthReachesTheRoutes)
{
    load({.loggedIn = true, .width = 800});
    go(QStringLiteral("/"));
    EXPECT_EQ(shownRoutes(), "mainShell > navigationShell > sideBarPage");
    go(QStringLiteral("/settings"));
    EXPECT_EQ(shownRoutes(), "mainShell > navigationShell > settingsShell > settings > settingsMenuPage");
    // Back on the home page before widening, because it is the one that gives way to the chat on a
    // wide window.
    go(QStringLiteral("/"));
    // The root is not anchored to the window, so its own width has to be set; the resize that
    // follows just keeps the window in step.
    m_root->setWidth(1200);
    m_window.resize(1200, 800);
    test_routing::settle();
    EXPECT_EQ(m_fixture->location(), "/chat");
    EXPECT_EQ(shownRoutes(), "mainShell > navigationShell > chat > chatSectionPageSlot");
    go(QStringLiteral("/settings"));
    EXPECT_EQ(shownRoutes(), "mainShell > navigationShell > settingsShell > settings > personalSettings");
    EXPECT_TRUE(m_warnings->isEmpty()) << m_warnings->join(QLatin1Char('\n')).toStdString();
}

TEST_F(RouterViewTest, ViewsNavigateWithEmptyTextsAsAbsentParameters)
{
    load({.loggedIn = true, .role = "USER"});
    QObject *navigation = m_root->property("navigation").value<QObject *>();
    ASSERT_TRUE(navigation);
    // Calls a method by name and returns the location once the queued work has run. invokeMethod
    // matches the number and types of the arguments, so a call with one text cannot be sent as one
    // with two; the default branch covers the two-argument calls.
    const auto call = [&](const char *method, QVariantList arguments) {
        QVariantList args = std::move(arguments);
        switch (args.size()) {
        case 0: QMetaObject::invokeMethod(navigation, method); break;
        case 1: QMetaObject::invokeMethod(navigation, method, Q_ARG(QString, args[0].toString())); break;
        default:
            QMetaObject::invokeMethod(navigation, method, Q_ARG(QString, args[0].toString()),
                                      Q_ARG(QString, args[1].toString()));
        }
        test_routing::settle();
        return m_fixture->location().toStdString();
    };
    // The empty second text must not produce "?id=". The space in the room's name becomes %20 in
    // the path, whereas in the query of the next call it becomes a plus sign.
    EXPECT_EQ(call("goToFocusRoomChat", {"room 1", ""}), "/chat/fr/room%201");
    EXPECT_EQ(call("goToFocusRoomChat", {"room 1", "t 2"}), "/chat/fr/room%201?id=t+2");
    EXPECT_EQ(call("goToChat", {""}), "/chat");
    EXPECT_EQ(call("goToLogin", {"", ""}), "/chat");  // signed in: the guard forwards
    // The navigation method itself does not refuse: the route's redirect takes a member from
    // people to "/settings".
    EXPECT_EQ(call("goToPeopleSettings", {}), "/settings");  // not an administrator
    EXPECT_EQ(call("goToDeveloper", {}), "/dev");

    QVariantMap prefill;
    // Turns route parameters into the values a form starts with: the headers arrive as JSON text
    // and come back as a list of name and value pairs. A parameter that was not given is left out
    // of the result, not set to an empty text.
    QMetaObject::invokeMethod(navigation, "newToolPrefill", Q_RETURN_ARG(QVariantMap, prefill),
                              Q_ARG(QVariantMap, (QVariantMap{{"name", "CRM"}, {"headers", R"({"X-Key":"k"})"}})));
    EXPECT_EQ(prefill.value("name").toString(), "CRM");
    EXPECT_FALSE(prefill.contains("url"));
    const QVariantList headers = prefill.value("headers").toList();
    // Stops on another size, since the lines below index the first entry.
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0].toMap().value("name").toString(), "X-Key");
    EXPECT_EQ(headers[0].toMap().value("value").toString(), "k");
    QString page;
    QMetaObject::invokeMethod(navigation, "settingsPageFromPath", Q_RETURN_ARG(QString, page),
                              Q_ARG(QString, QStringLiteral("/settings/teamspaces")));
    // The page name is derived from the path alone: a member gets "teamspaces" here, although
    // going to that location would redirect to "/settings".
    EXPECT_EQ(page, "teamspaces");
}

}  // namespace
}  // namespace dorvo::shell
