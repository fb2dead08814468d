// Shows the settings section in a window, for looking at it by eye: the location goes through the
// app's router and page table, signed in and online, with fixed groups and teamspaces:
//   settings_viewer [--location /settings/personal] [--role ADMIN|USER] [--on-premise] [--collapsed]
//                   [--open mobile|logout] [--width N] [--height N] [--dark] [--language de|en]
//                   [--screenshot out.png]
#include "settings_bench.h"

#include <dorvo/ui_kit/theme.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>
#include <QtQml>

#include <dorvo/test/viewer.h>

#include "app_modules.h"

namespace {

// The root exposes the bench as a property so that main() can drive it, and its functions are
// called by name from the timers there. findShown() searches depth first and skips an invisible
// item with everything below it, so a match on a hidden page is never returned. collapse() and
// open() do nothing when the panel or the menu is not shown.
const QByteArray kScene = R"(
import QtQuick
import Dorvo.UiKit
import Dorvo.Shell.Routing
import Dorvo.Shell.Navigation
import Dorvo.Test.SettingsViewer
Rectangle {
    id: root
    property alias bench: bench
    color: Theme.colors.surface
    SettingsBench { id: bench }
    AppRouterView { id: view; anchors.fill: parent; router: bench.router; texts: bench.texts }

    function findShown(item, name) {
        if (!item || !item.visible)
            return null
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findShown(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    function collapse() {
        const panel = findShown(view, "settingsSidePanel")
        if (panel)
            panel.toggle()
    }
    function open(which) {
        const menu = findShown(view, "settingsMenu")
        if (!menu)
            return
        if (which === "mobile")
            menu.openMobileApps(findShown(menu, "menuTile_getMobileApp"))
        else if (which === "logout")
            menu.confirmLogout()
    }
}
)";

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption location(QStringLiteral("location"), QStringLiteral("Where to go."),
                                      QStringLiteral("location"), QStringLiteral("/settings/personal"));
    const QCommandLineOption role(QStringLiteral("role"), QStringLiteral("The user's role: ADMIN or USER."),
                                  QStringLiteral("role"), QStringLiteral("ADMIN"));
    const QCommandLineOption onPremise(QStringLiteral("on-premise"), QStringLiteral("An on-premise deployment."));
    const QCommandLineOption collapsed(QStringLiteral("collapsed"), QStringLiteral("Fold the settings side panel."));
    const QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Open the mobile apps menu or the logout question."),
                                  QStringLiteral("mobile|logout"));
    // Takes the parser before process() runs, because the window, theme, language and screenshot
    // options are not added here and process() ends the program on an option it does not know. Its
    // values are read only after parsing.
    const dorvo::test::ViewerOptions viewer(parser, 1300, 800);
    parser.addOptions({location, role, onPremise, collapsed, open});
    parser.process(app);

    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    // The style has to be chosen before any QML that uses Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // Module name and version must match the import in kScene, and the type must be registered
    // before the scene is compiled.
    qmlRegisterType<dorvo::shell::SettingsBench>("Dorvo.Test.SettingsViewer", 1, 0, "SettingsBench");

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(viewer.size());
    dorvo::test::setThemeMode(*view.engine(), viewer.dark());

    QQmlComponent scene(view.engine());
    // The text comes from kScene; the URL names it in error messages and is the base for relative
    // paths.
    scene.setData(kScene, QUrl(QStringLiteral("qrc:/settings_viewer.qml")));
    auto *root = qobject_cast<QQuickItem *>(scene.create(view.rootContext()));
    // Null both when the scene fails to compile and when its root is not a QQuickItem.
    if (!root) {
        qWarning().noquote() << scene.errorString();
        return 1;
    }
    auto *bench = root->property("bench").value<dorvo::shell::SettingsBench *>();
    bench->start({{QStringLiteral("role"), parser.value(role)},
                  {QStringLiteral("onPremise"), parser.isSet(onPremise)},
                  {QStringLiteral("width"), double(viewer.size().width())},
                  {QStringLiteral("language"), viewer.language()}});
    // Navigates once the bench has been started with the role, deployment, width and language, and
    // before the window is shown.
    bench->go(parser.value(location));
    view.setContent(QUrl(), nullptr, root);
    view.setTitle(QStringLiteral("Settings"));
    view.show();

    // The delay lets the event loop run first. With root as the context object, the timer is
    // dropped if root is destroyed before it fires.
    if (parser.isSet(collapsed))
        QTimer::singleShot(100, root, [root] { QMetaObject::invokeMethod(root, "collapse"); });
    if (parser.isSet(open)) {
        const QVariant which = parser.value(open);
        // Untyped parameters of a QML function are QVariants to the meta-object system, so the
        // argument has to be passed as one. At 500 ms this comes after a collapse at 100 ms when
        // both options are given.
        QTimer::singleShot(500, root, [root, which] { QMetaObject::invokeMethod(root, "open", Q_ARG(QVariant, which)); });
    }
    if (const std::optional<QString> file = viewer.screenshot())
        dorvo::test::saveScreenshotAndQuit(view, *file);
    const int code = app.exec();
    // Popups are closed while the view and its engine still exist; both are destroyed when main()
    // returns.
    dorvo::test::closeOpenPopups(view);
    return code;
}
