// Shows the login screen in a window, for looking at it by eye, over an in-memory settings store
// and a session whose sign-in waits until the window closes:
//   login_viewer [--dark] [--language de|en] [--width N] [--height N] [--on-premise]
//                [--open sheet|confirm|waiting] [--screenshot out.png]
#include <dorvo/ui_kit/theme.h>
#include <dorvo/test/viewer.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>


#include "app_modules.h"

namespace {

// LoginScreen sits in an inactive Loader because it must not be created before bed.reset() has put
// a container in place and the theme mode is set. Activating the Loader last in onCompleted keeps
// that order. open() goes through screenLoader.item, so it may be called only after that point.
// The "confirm" step passes its JSON percent-encoded, and a name that matches no branch does
// nothing.
const char *kPage = R"(
import QtQuick
import Dorvo.UiKit
import Dorvo.Shell.Login
import Dorvo.Test.Login

Item {
    id: root
    property string language: "en"
    property bool onPremise: false
    property string themeMode: "light"

    function open(what) {
        if (what === "sheet")
            screenLoader.item.openOnPremiseConfig()
        else if (what === "confirm")
            screenLoader.item.controller.pendingDeployment.applyFromLink(encodeURIComponent(JSON.stringify({
                authIssuer: "https://id.acme.example.com/realms/acme", authClientId: "123456789012345678",
                apiBaseUrl: "https://api.acme.example.com/api/v1" })))
        else if (what === "waiting")
            screenLoader.item.onLoginPressed()
    }

    LoginTestBed { id: bed }
    Component.onCompleted: {
        Theme.mode = themeMode
        bed.reset(language, onPremise ? { apiBaseUrl: "https://api.acme.example.com/api/v1" } : {})
        screenLoader.active = true
    }
    Loader {
        id: screenLoader
        anchors.fill: parent
        active: false
        sourceComponent: LoginScreen {}
    }
    ToastLayer {}
}
)";

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption onPremise(QStringLiteral("on-premise"), QStringLiteral("Store an on-premise API URL."));
    const QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Open sheet, confirm or waiting."),
                                  QStringLiteral("what"));
    const dorvo::test::ViewerOptions viewer(parser, 1300, 800);
    parser.addOptions({onPremise, open});
    parser.process(app);

    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(kPage, QUrl(QStringLiteral("qrc:/login_viewer.qml")));
    // Initial properties are set before Component.onCompleted runs, so bed.reset() already sees
    // the command line's values. Assigned after creation, they would come too late and the page
    // would start with "en", light and no stored URL. The cast gives null both when creation fails
    // and when the root is not an item.
    auto *page = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{QStringLiteral("language"), viewer.language()},
         {QStringLiteral("onPremise"), parser.isSet(onPremise)},
         {QStringLiteral("themeMode"), viewer.dark() ? QStringLiteral("dark") : QStringLiteral("light")}}));
    if (!page) {
        qWarning().noquote() << component.errorString();
        return 1;
    }
    QQuickWindow view;
    page->setParentItem(view.contentItem());
    view.resize(viewer.size());
    page->setSize(view.size());
    // A plain QQuickWindow does not resize the items put into it, so both handlers copy the whole
    // size. Narrowing the window from 1300x800 to 1000 wide sets the page to 1000x800. The page as
    // context object ends the connections when it is deleted.
    QObject::connect(&view, &QQuickWindow::widthChanged, page, [page, &view] { page->setSize(view.size()); });
    QObject::connect(&view, &QQuickWindow::heightChanged, page, [page, &view] { page->setSize(view.size()); });
    view.setTitle(QStringLiteral("Login"));
    view.show();
    if (parser.isSet(open)) {
        const QString what = parser.value(open);
        // The delay starts to count down before app.exec(), but the call runs only inside the
        // event loop. The QML function has an untyped parameter, so the text must be passed as a
        // QVariant for invokeMethod to find it.
        QTimer::singleShot(300, page, [page, what] { QMetaObject::invokeMethod(page, "open", Q_ARG(QVariant, QVariant(what))); });
    }
    if (const std::optional<QString> file = viewer.screenshot())
        dorvo::test::saveScreenshotAndQuit(view, *file);
    const int code = app.exec();
    // setParentItem() sets only the visual parent and no owner, so the page is deleted by hand
    // here, while the window and the engine it was created with still exist.
    delete page;
    return code;
}
