// Shows the composer's source, tool and web-search controls over the stand-in core API, for
// looking at them by eye:
//   sources_viewer [--open source|tools] [--compact] [--source-name NAME] [--source-width N]
//                  [--width N] [--height N] [--dark] [--screenshot out.png]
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

// The bench gets its answers before the Loader is activated, so the controls find them on their
// first lookups. With a source name, the timer looks every 20 ms for a notifier and settled
// settings, selects "doc1" once and stops. Without a name it never runs. The C++ side sets the
// root's three properties and calls openSource and openTools by name, so renaming any of them must
// be done in both places.
const QByteArray kScene = R"(
import QtQuick
import Dorvo.UiKit
import Dorvo.Chat.State
import Dorvo.Chat.Page.Sources
import Dorvo.Test.Sources

Rectangle {
    id: root
    property bool compact: false
    // A selected document of this name, or none.
    property string sourceName: ""
    // The source button's width, or 0 for its own.
    property real sourceWidth: 0
    color: Theme.colors.background
    SourcesBench { id: bench }
    Component.onCompleted: {
        bench.answerTools(["Weather", "CRM lookup", "Ticket search"])
        bench.answerChildren(0, 10, true)
        if (root.sourceName !== "")
            bench.answerDocument(root.sourceName, "INDEXED")
        composer.active = true
    }

    // Built once the bench has set the container: the controls' handles take their holds then.
    Loader {
        id: composer
        anchors.fill: parent
        active: false
        sourceComponent: Item {
            property alias source: sourceButton
            property alias tools: toolsButton
            ChatSettingsHandle { id: settings }
            // The new chat's settings are replaced once the last used ones arrive: select afterwards.
            Timer {
                interval: 20
                repeat: true
                running: root.sourceName !== ""
                onTriggered: {
                    if (settings.notifier && bench.settingsSettled()) {
                        settings.notifier.updateSourcesFromView("", ["doc1"])
                        running = false
                    }
                }
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 24
                height: 96
                radius: 16
                color: Theme.colors.surface
                border.color: Theme.colors.outline
                Text {
                    x: 16; y: 12
                    text: "Ask dorvo AI anything"
                    color: Theme.colors.textSecondary
                    font.pixelSize: 14
                }
                Row {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 8
                    spacing: 4
                    SourceButton {
                        id: sourceButton
                        texts: bench.texts
                        compact: root.compact
                        width: root.sourceWidth > 0 ? root.sourceWidth : implicitWidth
                    }
                    ToolsButton { id: toolsButton; texts: bench.texts; compact: root.compact }
                    WebSearchButton { texts: bench.texts }
                }
            }
        }
    }
    function openSource() { composer.item.source.menu.openAtButton() }
    function openTools() { composer.item.tools.menu.openAtButton() }
}
)";

}  // namespace

// Parses the options, prepares modules, theme and style, builds the scene by hand and then runs
// the event loop. The scene is created from a component and not by the view's own loading, because
// the options must be in place before its completion handler runs.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Open the source or the tools menu."),
                                  QStringLiteral("source|tools"));
    const QCommandLineOption compact(QStringLiteral("compact"), QStringLiteral("The two-row composer."));
    const QCommandLineOption sourceName(QStringLiteral("source-name"), QStringLiteral("Select a document of this name."),
                                        QStringLiteral("name"));
    const QCommandLineOption sourceWidth(QStringLiteral("source-width"), QStringLiteral("The source button's width."),
                                         QStringLiteral("px"));
    // Registers the shared viewer options with the parser, so it has to be built before process().
    // Its values are read afterwards. The two numbers are the default window size.
    const dorvo::test::ViewerOptions viewer(parser, 1200, 800);
    parser.addOptions({open, compact, sourceName, sourceWidth});
    // Ends the program by itself on --help or an unknown option, so nothing after it has to handle
    // those.
    parser.process(app);
    // Makes the QML modules available before the scene that imports them is compiled.
    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    // The style must be chosen before any QML that uses Qt Quick Controls is loaded, since later
    // calls have no effect.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    // The root item follows the window's size, which is how the width and height options reach the
    // scene.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(viewer.size());
    // Set on the engine before the scene is created, so the first frame already has the chosen
    // colours.
    dorvo::test::setThemeMode(*view.engine(), viewer.dark());
    QQmlComponent scene(view.engine());
    scene.setData(kScene, QUrl(QStringLiteral("qrc:/sources_viewer.qml")));
    // The keys must match the root's property names. Options left out give an empty name, so no
    // document is selected, and a width of 0, because an empty text converts to 0. The scene then
    // uses the button's implicit width.
    const QVariantMap initial{{QStringLiteral("compact"), parser.isSet(compact)},
                              {QStringLiteral("sourceName"), parser.value(sourceName)},
                              {QStringLiteral("sourceWidth"), parser.value(sourceWidth).toDouble()}};
    // Initial properties are set before Component.onCompleted runs, and that handler reads
    // sourceName to decide whether to answer for a document.
    auto *root = qobject_cast<QQuickItem *>(scene.createWithInitialProperties(initial, view.rootContext()));
    // Null when the scene does not compile or its root is not an item. The error text is printed,
    // as a blank window would not tell why.
    if (!root) {
        qWarning().noquote() << scene.errorString();
        return 1;
    }
    // The URL and component stay empty because the item already exists.
    view.setContent(QUrl(), nullptr, root);
    view.setTitle(QStringLiteral("Sources"));
    view.show();
    if (parser.isSet(open)) {
        const QString which = parser.value(open);
        // The delay gives the Loader time to build the composer, whose item the open functions
        // use. With root as the context object, the call is dropped if root is gone by then.
        QTimer::singleShot(400, root, [root, which] {
            // Any value other than "tools" opens the source menu.
            QMetaObject::invokeMethod(root, which == QLatin1String("tools") ? "openTools" : "openSource");
        });
    }
    if (const std::optional<QString> file = viewer.screenshot())
        dorvo::test::saveScreenshotAndQuit(view, *file);
    const int code = app.exec();
    // Closes open popups once the event loop has ended and while the view still exists, since the
    // view is destroyed when main returns.
    dorvo::test::closeOpenPopups(view);
    return code;
}
