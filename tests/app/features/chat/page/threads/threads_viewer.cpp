// Shows the thread list in a side panel, for looking at it by eye:
//   threads_viewer [--open rename|menu] [--width N] [--height N] [--dark] [--language de|en]
//                  [--screenshot out.png]
// The threads come from a local stand-in; one of them is still waiting for its title.
#include <dorvo/shell/texts.h>
#include <dorvo/ui_kit/theme.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include <dorvo/test/viewer.h>

#include "app_modules.h"

// A statically linked QML plugin has to be imported by name; without this the scene's import of
// the testing module would not resolve.
Q_IMPORT_QML_PLUGIN(Dorvo_Chat_Threads_TestingPlugin)

namespace {

// Returns the QML source of the viewer's scene. `open` is pasted between quotes unchanged, so it
// has to be a plain word; anything but "rename" or "menu" opens nothing.
QByteArray scene(const QString &open)
{
    // The order inside the scene matters. The loader stays inactive until onCompleted has started
    // the bench and set the first page, so the list's first request already finds the six threads.
    // The timer then leaves 900 ms for the list to load, because openWhat() reaches into
    // loader.item for the list's actions. The thread with the empty title is the one still waiting
    // for its name.
    return "import QtQuick\nimport Dorvo.UiKit\nimport Dorvo.Chat.Page.Threads\nimport Dorvo.Chat.Threads.Testing\n"
           "Rectangle {\n"
           "  id: root\n"
           "  color: Theme.colors.background\n"
           "  ThreadsBench { id: bench }\n"
           "  Rectangle { id: panel; width: 236; height: parent.height; color: Theme.colors.surface\n"
           "    AppText { x: 16; y: 16; text: bench.texts.sideBarLastTopics; textStyle: Theme.text.label12;"
           "              color: Theme.colors.textSecondary }\n"
           "    Loader { id: loader; x: 8; y: 44; width: 228; height: parent.height - 52; active: false\n"
           "      sourceComponent: RecentThreadsList { texts: bench.texts; selectedId: \"t1\" } }\n"
           "  }\n"
           "  Component { id: renamePage; RenameThreadSheet {} }\n"
           "  Timer { interval: 900; running: true; onTriggered: root.openWhat() }\n"
           "  function openWhat() {\n"
           "    const what = \"" + open.toUtf8() + "\"\n"
           "    if (what === \"rename\")\n"
           "      Modals.showModalSheet(root, [{ component: renamePage, properties: { texts: bench.texts,"
           "        threadId: \"t1\", currentTitle: \"Quarterly figures and the budget\","
           "        list: loader.item.actions.threads.notifier } }])\n"
           "    else if (what === \"menu\")\n"
           "      loader.item.actions.open(loader.item, { id: \"t1\", title: \"Quarterly\" }, Qt.point(200, 80), \"auto\")\n"
           "  }\n"
           "  Component.onCompleted: {\n"
           "    bench.start(root.width)\n"
           "    bench.setPage(\"\", [\n"
           "      { id: \"new\", title: \"\" },\n"
           "      { id: \"t1\", title: \"Quarterly figures and the budget for next year\" },\n"
           "      { id: \"t2\", title: \"Onboarding checklist\" },\n"
           "      { id: \"t3\", title: \"Travel policy\", focusRoomId: \"room-1\" },\n"
           "      { id: \"t4\", title: \"Release notes 4.2\" },\n"
           "      { id: \"t5\", title: \"Customer interview summary\" } ])\n"
           "    loader.active = true\n"
           "  }\n"
           "}\n";
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Open the rename sheet or the menu."),
                                  QStringLiteral("what"));
    // Takes the parser before process() runs, as does addOption() below: process() ends the
    // program on an option it does not know. Values can be read only after it.
    const dorvo::test::ViewerOptions viewer(parser, 900, 600);
    parser.addOption(open);
    parser.process(app);

    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    // Qt Quick Controls takes its style only before the first QML that imports it is loaded, so
    // this comes ahead of the view.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    // Texts, and the theme mode below, are set on the engine before the scene is created, so its
    // bindings find them on their first evaluation.
    dorvo::shell::applyTextsToQml(*view.engine(), *dorvo::shell::lookupAppLocalizations(viewer.language()));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(viewer.size());
    dorvo::test::setThemeMode(*view.engine(), viewer.dark());

    QQmlComponent component(view.engine());
    // The source comes from memory; the URL serves as its base address and as the file name in
    // error messages.
    component.setData(scene(parser.value(open)), QUrl(QStringLiteral("qrc:/threads_viewer.qml")));
    // Null when the source does not compile or its root is not an item. The viewer then prints the
    // component's errors and exits with 1.
    auto *root = qobject_cast<QQuickItem *>(component.create(view.rootContext()));
    if (!root) {
        qWarning().noquote() << component.errorString();
        return 1;
    }
    view.setContent(QUrl(), nullptr, root);
    view.setTitle(QStringLiteral("Recent threads"));
    view.show();
    if (const std::optional<QString> file = viewer.screenshot())
        dorvo::test::saveScreenshotAndQuit(view, *file);
    const int code = app.exec();
    // The event loop has ended, but the view and its engine live until main returns, so popups can
    // still be closed in an orderly way.
    dorvo::test::closeOpenPopups(view);
    return code;
}
