// Shows the active-downloads panel with sample downloads, for looking at it by eye:
//   downloads_viewer [--width N] [--collapsed] [--screenshot out.png]
#include <dorvo/ui_kit/theme.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>

#include "app_modules.h"

namespace {

// The fold state is a property of the root so that main() can set it from outside as an initial
// property; the indicator binds to it. The samples mix a long name, short names and a progress
// below zero.
const char *kPage = R"(
import QtQuick
import Dorvo.UiKit
import Dorvo.Shell.Downloads

Rectangle {
    property bool expanded: true
    color: Theme.colors.background
    ActiveDownloadsIndicator {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 16 }
        isExpanded: parent.expanded
        downloads: [{ taskId: "1", fileName: "Quarterly report 2026 with a long name.pdf", progress: 0.62 },
                    { taskId: "2", fileName: "meeting-notes.docx", progress: -1 },
                    { taskId: "3", fileName: "answer.png", progress: 0.1 }]
    }
}
)";

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Window width."), QStringLiteral("px"),
                                   QStringLiteral("420"));
    const QCommandLineOption collapsed(QStringLiteral("collapsed"), QStringLiteral("Start folded."));
    const QCommandLineOption shot(QStringLiteral("screenshot"), QStringLiteral("Save a PNG and quit."),
                                  QStringLiteral("file"));
    parser.addOptions({width, collapsed, shot});
    // Ends the program itself on --help or an unknown option, so nothing below runs in those
    // cases.
    parser.process(app);

    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    // Has to come before QML that uses Qt Quick Controls is loaded, because the style cannot be
    // changed afterwards.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The page is compiled from memory; the URL only gives it a base for relative paths and a name
    // in error messages.
    component.setData(kPage, QUrl(QStringLiteral("qrc:/downloads_viewer.qml")));
    auto *page = qobject_cast<QQuickItem *>(
        component.createWithInitialProperties({{QStringLiteral("expanded"), !parser.isSet(collapsed)}}));
    // Null if the page did not compile or if its root is not a QQuickItem.
    if (!page) {
        qWarning().noquote() << component.errorString();
        return 1;
    }
    QQuickWindow view;
    // An item is drawn only once it has a parent item inside a window.
    page->setParentItem(view.contentItem());
    view.resize(parser.value(width).toInt(), 320);
    // Nothing in the page binds its size, so it is taken from the window here: with --width 600
    // the page is 600 x 320 and the indicator, with its margins of 16, is 568 wide.
    page->setSize(view.size());
    view.setTitle(QStringLiteral("Active downloads"));
    view.show();
    if (parser.isSet(shot)) {
        const QString file = parser.value(shot);
        // The timer fires only once exec() runs, which leaves a second for the page to be laid out
        // and drawn before it is grabbed.
        QTimer::singleShot(1000, &view, [&view, file] {
            view.grabWindow().save(file);
            QCoreApplication::quit();
        });
    }
    return app.exec();
}
