/*
 * Checks that the QML type AppRouter takes its router from the container set on its engine, and
 * what routerProvider yields before and after a builder is installed. The first two tests differ
 * in whether the engine has a container; where it has one, it is set before create(), as the
 * view's properties are read right after.
 */
#include <dorvo/router/app_router.h>
#include <dorvo/router/router_provider.h>
#include <dorvo/state/container.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// Plugins linked statically have to be imported by name, or the engine doesn't find their QML
// modules.
Q_IMPORT_QML_PLUGIN(Dorvo_StatePlugin)
Q_IMPORT_QML_PLUGIN(Dorvo_RouterPlugin)

using namespace dorvo;
using namespace dorvo::router;

namespace {

// Returns null after recording a failure when the component can't be created, so callers assert on
// the result. The URL just gives the inline text a base address.
std::unique_ptr<QObject> create(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData("import Dorvo.Router\nAppRouter {}", QUrl(QStringLiteral("qrc:/test/Root.qml")));
    std::unique_ptr<QObject> object(component.create());
    EXPECT_TRUE(object) << component.errorString().toStdString();
    return object;
}

TEST(AppRouterTest, TheRootViewGetsTheContainersRouter)
{
    auto router = std::make_shared<Router>(RouterConfig{});
    state::Container container({routerProvider.overrideWithValue(router)});
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    state::Container::setForEngine(engine, &container);
    auto appRouter = create(engine);
    ASSERT_TRUE(appRouter);
    EXPECT_EQ(appRouter->property("router").value<Router *>(), router.get());
    EXPECT_EQ(appRouter->property("error").toString(), QString());
}

TEST(AppRouterTest, WithoutAContainerItSaysWhy)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    auto appRouter = create(engine);
    ASSERT_TRUE(appRouter);
    // The view is created even so: a missing container shows in its error property and not as a
    // failed load.
    EXPECT_EQ(appRouter->property("router").value<Router *>(), nullptr);
    EXPECT_FALSE(appRouter->property("error").toString().isEmpty());
}

TEST(AppRouterTest, WithoutAnInstalledBuilderEveryLocationIsAnError)
{
    state::Container container;
    const std::shared_ptr<Router> router = container.read(routerProvider);
    router->go(QStringLiteral("/chat"));
    EXPECT_TRUE(router->hasError());
    installRouterBuilder([](state::Ref) {
        RouterConfig config;
        config.routes = {Route{.name = QStringLiteral("chat"), .path = QStringLiteral("/chat")}};
        config.initialLocation = QStringLiteral("/chat");
        return std::make_shared<Router>(std::move(config));
    });
    // A new container, because the first one read its router before the builder was installed.
    state::Container installed;
    EXPECT_EQ(installed.read(routerProvider)->state().name, QStringLiteral("chat"));
    // The builder applies to the whole process, so it is taken out again for the tests that run
    // later.
    installRouterBuilder({});
}

}  // namespace
