/*
 * Drives the knowledge history through a small QML object and compares what its bindings show with
 * the router's location and, at the end, with the notifier's state. Calls go from C++ into the QML
 * functions, from there to the notifier, and come back as changed properties. Posted events are
 * flushed between a call and its checks, because part of the work is queued.
 */
#include "kb_state_printer.h"

#include <dorvo/knowledge/kb_navigation.h>
#include <dorvo/knowledge/private_space.h>
#include <dorvo/router/router_provider.h>
#include <dorvo/state/container.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// A statically linked QML module has to be referenced like this, or its import in kToolbar could
// not be resolved.
Q_IMPORT_QML_PLUGIN(Dorvo_StatePlugin)
Q_IMPORT_QML_PLUGIN(Dorvo_KnowledgePlugin)

using namespace dorvo;

namespace {

// What the knowledge toolbar binds to, and how it moves.
constexpr char kToolbar[] = R"(
import QtQml
import Dorvo.Knowledge
QtObject {
    property KbNavigationHandle handle: KbNavigationHandle {}
    readonly property bool back: handle.notifier ? handle.notifier.canGoBack : false
    readonly property bool forward: handle.notifier ? handle.notifier.canGoForward : false
    readonly property string shown: handle.notifier ? handle.notifier.currentId : ""
    function open(id) { handle.notifier.open(id) }
    function goBack() { handle.notifier.goBack() }
    function forget(ids) { handle.notifier.remove(ids, "", true) }
}
)";

TEST(KbNavigationQmlTest, AViewBindsToTheHistoryAndMovesThroughIt)
{
    router::RouterConfig config;
    config.initialLocation = QStringLiteral("/knowledge");
    config.routes = {router::Route{.name = QStringLiteral("knowledge"), .path = QStringLiteral("/knowledge")}};
    auto router = std::make_shared<router::Router>(std::move(config));
    // Declared before the engine and the toolbar, so it is destroyed after both and the pointer
    // handed to the engine stays valid.
    state::Container container({router::routerProvider.overrideWithValue(router),
                                knowledge::privateSpaceIdProvider.overrideWithValue(QStringLiteral("P"))});
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Has to precede create(), during which the handle and its bindings are first evaluated.
    state::Container::setForEngine(engine, &container);

    QQmlComponent component(&engine);
    component.setData(kToolbar, QUrl(QStringLiteral("qrc:/test/Toolbar.qml")));
    std::unique_ptr<QObject> toolbar(component.create());
    ASSERT_TRUE(toolbar) << component.errorString().toStdString();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(toolbar->property("shown").toString(), QStringLiteral("P"));
    EXPECT_FALSE(toolbar->property("back").toBool());

    // Untyped parameters of a QML function are QVariants, so the argument must be passed as one
    // for the method to be found.
    QMetaObject::invokeMethod(toolbar.get(), "open", Q_ARG(QVariant, QStringLiteral("A")));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(toolbar->property("shown").toString(), QStringLiteral("A"));
    EXPECT_TRUE(toolbar->property("back").toBool());
    EXPECT_EQ(router->location(), QStringLiteral("/knowledge?id=A"));

    QMetaObject::invokeMethod(toolbar.get(), "goBack");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(toolbar->property("shown").toString(), QStringLiteral("P"));
    EXPECT_TRUE(toolbar->property("forward").toBool());
    // Going back names the personal space by its id, while opening it with an empty id below gives
    // the plain location.
    EXPECT_EQ(router->location(), QStringLiteral("/knowledge?id=P"));

    // An empty id from QML stands for the personal space; removing from QML repairs the history.
    QMetaObject::invokeMethod(toolbar.get(), "open", Q_ARG(QVariant, QString()));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(router->location(), QStringLiteral("/knowledge"));
    const QStringList everything{QStringLiteral("P"), QStringLiteral("A")};
    QMetaObject::invokeMethod(toolbar.get(), "forget", Q_ARG(QVariant, everything));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(container.read(knowledge::kbNavigationProvider)->state(),
              knowledge::KbRoutingState({QStringLiteral("P")}, 0));
    // With P and A both removed, the history starts again at the personal space, leaving nothing
    // to go back or forward to.
    EXPECT_EQ(router->location(), QStringLiteral("/knowledge"));
    EXPECT_FALSE(toolbar->property("back").toBool());
    EXPECT_FALSE(toolbar->property("forward").toBool());
}

}  // namespace
