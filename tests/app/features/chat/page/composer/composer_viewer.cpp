// Shows the composer of a new chat at the bottom of an empty page, for looking at it by eye:
//   composer_viewer [--focus-room title|--focus-room-fails] [--text "typed text"] [--no-welcome]
//                   [--width N] [--height N] [--dark] [--language de|en] [--screenshot out.png]
#include "composer_fixture.h"

#include <dorvo/shell/texts.h>
#include <dorvo/test/viewer.h>
#include <dorvo/ui_kit/theme.h>

#include <QApplication>
#include <QFont>
#include <QQuickStyle>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "app_modules.h"

namespace {

// Builds one QML page from an embedded string and runs it in a plain window against a fixture's
// canned answers. The options are parsed first, because they pick the focus room answer, the
// theme, the language and the page's initial properties. Fixture, engine, page and window are then
// created in that order, so leaving main destroys them in reverse and the page goes before its
// engine and container. Typed text enters the field once the composer completes.
const char *kPage = R"(
import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Page.Composer

Rectangle {
    id: page
    property AppTexts texts: null
    property string focusRoomId: ""
    property string typed: ""
    property bool welcome: true
    color: Theme.colors.background
    ChatComposer {
        id: composer
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        texts: page.texts
        focusRoomId: page.focusRoomId
        showWelcome: page.welcome
        Component.onCompleted: if (page.typed !== "") field.insert(0, page.typed)
    }
}
)";

}  // namespace

int main(int argc, char **argv)
{
    using namespace dorvo;
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Inter")));
    QCommandLineParser parser;
    parser.addHelpOption();
    test::ViewerOptions viewer(parser, 1200, 600);
    const QCommandLineOption room(QStringLiteral("focus-room"), QStringLiteral("Chat in a focus room of this title."),
                                  QStringLiteral("title"));
    const QCommandLineOption roomFails(QStringLiteral("focus-room-fails"), QStringLiteral("The focus room fails to load."));
    const QCommandLineOption text(QStringLiteral("text"), QStringLiteral("Text typed into the field."), QStringLiteral("text"));
    const QCommandLineOption noWelcome(QStringLiteral("no-welcome"), QStringLiteral("A conversation with messages."));
    parser.addOptions({room, roomFails, text, noWelcome});
    parser.process(app);

    app::importQmlModules();
    ui_kit::initUiKit();
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded; later
    // calls have no effect.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    chat::testing::ComposerFixture fixture;
    // Either option puts the composer in room "fr1". The failure needs no title and wins when both
    // are given.
    const bool inRoom = parser.isSet(room) || parser.isSet(roomFails);
    if (parser.isSet(roomFails))
        fixture.backend.setResponse("GET", "/focus-rooms/{focusRoomId}", chat::testing::apiError(500, "server_error"));
    else if (inRoom)
        fixture.backend.setResponse("GET", "/focus-rooms/{focusRoomId}",
                                    chat::testing::ok(chat::testing::focusRoomJson("fr1", parser.value(room).toStdString())));

    QQmlEngine engine;
    state::Container::setForEngine(engine, &fixture.container);
    engine.addImportPath(QStringLiteral("qrc:/"));
    test::setThemeMode(engine, viewer.dark());
    // The engine is the parent and owns the texts, so they outlive the page that points to them.
    auto *texts = new shell::AppTexts(shell::lookupAppLocalizations(viewer.language()), &engine);
    QQmlComponent component(&engine);
    component.setData(kPage, QUrl(QStringLiteral("qrc:/composer_viewer.qml")));
    // Initial properties are set before Component.onCompleted runs, so the page already holds the
    // typed text when the composer checks it.
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        {{QStringLiteral("texts"), QVariant::fromValue(texts)},
         {QStringLiteral("focusRoomId"), inRoom ? QStringLiteral("fr1") : QString()},
         {QStringLiteral("typed"), parser.value(text)},
         {QStringLiteral("welcome"), !parser.isSet(noWelcome)}}));
    auto *page = qobject_cast<QQuickItem *>(root.get());
    // A QML error leaves root null, and a root that is no item fails the cast; both end here with
    // exit code 1.
    if (!page) {
        qWarning().noquote() << component.errorString();
        return 1;
    }
    QQuickWindow window;
    page->setParentItem(window.contentItem());
    window.resize(viewer.size());
    page->setSize(window.size());
    // Setting the visual parent does not size the page, so it follows both window dimensions by
    // hand.
    QObject::connect(&window, &QQuickWindow::widthChanged, page, [page, &window] { page->setSize(window.size()); });
    QObject::connect(&window, &QQuickWindow::heightChanged, page, [page, &window] { page->setSize(window.size()); });
    window.setTitle(QStringLiteral("Composer"));
    window.show();
    if (const std::optional<QString> file = viewer.screenshot())
        test::saveScreenshotAndQuit(window, *file);
    const int code = app.exec();
    // The page belongs to root, not to the window, so it is detached while both still exist.
    page->setParentItem(nullptr);
    return code;
}
