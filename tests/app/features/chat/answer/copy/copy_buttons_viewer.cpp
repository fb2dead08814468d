// Shows the copy buttons under a sample answer in their three states, the "More options" menu
// open, and a picture drawn through the web image provider, for looking at them by eye:
//   copy_buttons_viewer [--dark] [--language de] [--width N] [--height N] [--screenshot out.png]
#include <dorvo/http_images/http_image_provider.h>
#include <dorvo/shell/app_texts.h>
#include <dorvo/shell/texts.h>
#include <dorvo/test/image_host.h>
#include <dorvo/test/viewer.h>
#include <dorvo/ui_kit/theme.h>

#include <QApplication>
#include <QQmlContext>
#include <QQuickStyle>

#include "app_modules.h"

namespace {

// The page is built from this string, not from a .qml file. Both required properties have to be
// supplied at creation, which main does. "works" and "fails" take the place of the clipboard and
// answer true or false, so each outcome can be shown at will. The timer does not repeat: 300 ms
// after start it triggers the four copies and opens the menu of the idle row. The last image asks
// for a file: URL, and its border shows if the image ends in the Error state.
const char *kPage = R"(
import QtQuick
import Dorvo.UiKit
import Dorvo.HttpImages
import Dorvo.Chat.Answer.Copy

Rectangle {
    id: page
    required property var texts
    required property string pictureUrl
    color: Theme.colors.background

    QtObject { id: works; function copyMarkdownRich(text) { return true } function copyRawText(text) { return true } }
    QtObject { id: fails; function copyMarkdownRich(text) { return false } function copyRawText(text) { return false } }

    Column {
        x: 24; y: 24; spacing: 16
        Text { text: "An answer with **markdown**"; font.pixelSize: 14; color: Theme.colors.textPrimary }
        Row {
            spacing: 4
            CopyTextButton { texts: page.texts }
            MoreCopyOptionsButton { id: menuButton; texts: page.texts }
            Text { text: "idle"; color: Theme.colors.textSecondary; anchors.verticalCenter: parent.verticalCenter }
        }
        Row {
            spacing: 4
            CopyTextButton { id: good; texts: page.texts; clipboard: works }
            MoreCopyOptionsButton { id: goodMore; texts: page.texts; clipboard: works }
            Text { text: "success"; color: Theme.colors.textSecondary; anchors.verticalCenter: parent.verticalCenter }
        }
        Row {
            spacing: 4
            CopyTextButton { id: bad; texts: page.texts; clipboard: fails }
            MoreCopyOptionsButton { id: badMore; texts: page.texts; clipboard: fails }
            Text { text: "error"; color: Theme.colors.textSecondary; anchors.verticalCenter: parent.verticalCenter }
        }
        Image { source: HttpImages.source(page.pictureUrl); fillMode: Image.PreserveAspectFit; width: 160; height: 90 }
        Image { source: HttpImages.source("file:///etc/hostname"); width: 40; height: 40
                Rectangle { anchors.fill: parent; color: "transparent"; border.color: Theme.colors.statusError
                            visible: parent.status === Image.Error } }
    }
    Timer {
        interval: 300; running: true
        onTriggered: {
            good.copy(); goodMore.copyMarkdown(); bad.copy(); badMore.copyMarkdown()
            menuButton.pressAction()
        }
    }
}
)";

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    // Must come before process(), which ends the program on an option the parser has not been told
    // about.
    dorvo::test::ViewerOptions options(parser, 420, 420);
    parser.process(app);

    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    // Qt takes the style before the first Qt Quick Controls type is loaded, so this has to precede
    // the page.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    dorvo::test::ImageHost host;
    // 160 by 90 is also the size of the Image item on the page, so the picture keeps its shape and
    // fills the item.
    host.set("/chart.png", dorvo::test::ImageHost::png(160, 90));

    QQuickView view;
    QQmlEngine &engine = *view.engine();
    // The import path and the image provider belong to the engine and have to be in place before
    // the page is compiled and its pictures are requested.
    engine.addImportPath(QStringLiteral("qrc:/"));
    dorvo::http_images::installHttpImageProvider(engine);
    dorvo::test::setThemeMode(engine, options.dark());
    auto *texts = new dorvo::shell::AppTexts(dorvo::shell::lookupAppLocalizations(options.language()), &view);
    QQmlComponent component(&engine);
    component.setData(kPage, QUrl(QStringLiteral("qrc:/copy_buttons_viewer.qml")));
    // Null if the QML has an error, or if its root is not a QQuickItem.
    auto *page = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{QStringLiteral("texts"), QVariant::fromValue(texts)}, {QStringLiteral("pictureUrl"), host.url("/chart.png")}}));
    if (!page) {
        qWarning().noquote() << component.errorString();
        return 1;
    }
    // Sets the visual parent, which does not own the page; that is why it is deleted by hand
    // below.
    page->setParentItem(view.contentItem());
    view.resize(options.size());
    page->setSize(view.size());
    view.setTitle(QStringLiteral("Copy buttons"));
    view.show();
    if (const auto shot = options.screenshot())
        dorvo::test::saveScreenshotAndQuit(view, *shot, 1200);
    const int code = app.exec();
    // Popups and page go while the view and its engine, both locals of main, are still alive.
    dorvo::test::closeOpenPopups(view);
    delete page;
    return code;
}
