// Shows the navigation shell's pages in a window, for looking at them by eye:
//   navigation_viewer [--location /chat] [--page noconnection|resource] [--width N] [--height N]
//                     [--dark] [--language de|en] [--collapsed] [--screenshot out.png]
// The location goes through the app's router and its page table, signed in and online.
#include <dorvo/shell/texts.h>
#include <dorvo/ui_kit/theme.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

#include <memory>

#include <dorvo/test/viewer.h>

#include "app_modules.h"

// The fixture's QML module is linked statically, and this reference makes its plugin part of the
// program. Without it the scene's import of the testing module would fail.
Q_IMPORT_QML_PLUGIN(Dorvo_Shell_Navigation_TestingPlugin)

namespace {

// Any other name, including the empty one when --page is not given, leads to the router's view.
// Each content string closes its own braces, and the last one added below closes the outer
// Rectangle. The alias makes the fixture reachable from main() as a property of the root.
QByteArray sceneFor(const QString &page)
{
    QByteArray content;
    if (page == QLatin1String("noconnection"))
        content = "NoConnectionPage { anchors.fill: parent; texts: fixture.texts }";
    else if (page == QLatin1String("resource"))
        content = "Rectangle { anchors.fill: parent; color: Theme.colors.surface\n"
                  "  NotFoundView { anchors.fill: parent; isResource: true; texts: fixture.texts } }";
    else
        content = "AppRouterView { anchors.fill: parent; router: fixture.router; texts: fixture.texts }";
    return "import QtQuick\nimport Dorvo.UiKit\nimport Dorvo.Shell.Routing\nimport Dorvo.Shell.Navigation\n"
           "import Dorvo.Shell.Navigation.Testing\n"
           "Rectangle {\n"
           "  property alias fixture: fixture\n"
           "  color: Theme.colors.surface\n"
           "  NavigationFixture { id: fixture }\n  "
           + content + "\n}\n";
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption location(QStringLiteral("location"), QStringLiteral("Where to go."),
                                      QStringLiteral("location"), QStringLiteral("/chat"));
    const QCommandLineOption page(QStringLiteral("page"), QStringLiteral("A page outside the router: noconnection, resource."),
                                  QStringLiteral("name"));
    const QCommandLineOption collapsed(QStringLiteral("collapsed"), QStringLiteral("Fold the chat side panel."));
    const dorvo::test::ViewerOptions viewer(parser, 1300, 800);
    parser.addOptions({location, page, collapsed});
    parser.process(app);

    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    // The texts and the theme mode are applied to the engine before the scene is created, so its
    // items start out with them.
    dorvo::shell::applyTextsToQml(*view.engine(), *dorvo::shell::lookupAppLocalizations(viewer.language()));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(viewer.size());

    dorvo::test::setThemeMode(*view.engine(), viewer.dark());

    QQmlComponent scene(view.engine());
    scene.setData(sceneFor(parser.value(page)), QUrl(QStringLiteral("qrc:/navigation_viewer.qml")));
    // Creation is split in two: beginCreate() builds the objects, and completeCreate() runs the
    // fixture's componentComplete(), which does the first start. Each successful beginCreate()
    // needs its completeCreate().
    auto *root = qobject_cast<QQuickItem *>(scene.beginCreate(view.rootContext()));
    if (!root) {
        qWarning().noquote() << scene.errorString();
        return 1;
    }
    QObject *fixture = root->property("fixture").value<QObject *>();
    scene.completeCreate();
    // Completion has already started the fixture with width 1300 and English. This second start
    // replaces that: with --width 800 --language de the current container is built for 800 and
    // German. The scene's bindings follow through started().
    QMetaObject::invokeMethod(fixture, "start", Q_ARG(double, double(viewer.size().width())),
                              Q_ARG(QString, viewer.language()));
    // This has to come after the second start, because the panel's state belongs to the container
    // and would be lost with a new one. The chat panel starts open, so a single toggle folds it.
    // The handle gets the root as parent and so lives as long as the scene.
    if (parser.isSet(collapsed)) {
        QQmlComponent folder(view.engine());
        folder.setData("import QtQuick\nimport Dorvo.Shell.Navigation\n"
                       "SidePanelExpandedHandle { type: SidebarType.Chat; onNotifierChanged: if (notifier) notifier.toggle() }\n",
                       QUrl());
        folder.create(view.rootContext())->setParent(root);
    }
    // The router is replaced by each start, so the location is set only now. This also runs for
    // pages outside the router, where no view shows it.
    QMetaObject::invokeMethod(fixture, "go", Q_ARG(QString, parser.value(location)));
    // The root is already built, so the view gets it without a component and takes it over. From
    // here on the resize mode set above fits it to the window.
    view.setContent(QUrl(), nullptr, root);
    view.setTitle(QStringLiteral("Navigation shell"));
    view.show();

    if (const std::optional<QString> file = viewer.screenshot())
        dorvo::test::saveScreenshotAndQuit(view, *file);
    const int code = app.exec();
    // Open popups are closed while the view and its engine still exist, before the locals are
    // destroyed.
    dorvo::test::closeOpenPopups(view);
    return code;
}
