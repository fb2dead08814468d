// Shows the kit's sample page in a window, for looking at the kit by eye:
//   kit_gallery [--dark] [--width N] [--height N] [--scroll px] [--open demo] [--screenshot out.png]
#include <dorvo/ui_kit/theme.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

#include <dorvo/test/viewer.h>

#include "app_modules.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sheet(QStringLiteral("open"),
                                   QStringLiteral("Open a demo: sample, form, formModal, confirm, delete, menuSheet, popup, toasts, errorToast."),
                                   QStringLiteral("name"));
    const QCommandLineOption scroll(QStringLiteral("scroll"), QStringLiteral("Scroll the page down by px."),
                                    QStringLiteral("px"), QStringLiteral("0"));
    // The viewer's own options join the parser here, before process() reads the command line.
    const dorvo::test::ViewerOptions viewer(parser, 1200, 900, dorvo::test::ViewerOptions::Language::NotOffered);
    parser.addOptions({sheet, scroll});
    parser.process(app);

    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    // The style has to be chosen before any QML that uses Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // Initial properties take effect when the root object is created, so they are set before
    // setSource().
    view.setInitialProperties({{QStringLiteral("themeMode"), viewer.dark() ? "dark" : "light"}});
    view.setSource(QUrl(QStringLiteral("qrc:/Dorvo/UiKit/KitGalleryPage.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.resize(viewer.size());
    view.setTitle(QStringLiteral("UI kit"));
    view.show();

    QQuickItem *root = view.rootObject();
    if (parser.isSet(sheet)) {
        const QString demo = parser.value(sheet);
        // With root as context the call is dropped if the page is gone by then. When both options
        // are given, the scroll at 200 ms comes before the demo at 300 ms.
        QTimer::singleShot(300, root, [root, demo] {
            QMetaObject::invokeMethod(root, "openDemo", Q_ARG(QVariant, demo));
        });
    }
    // The default 0, negative numbers and text that is no number (toInt() gives 0) leave the page
    // where it is.
    if (parser.value(scroll).toInt() > 0)
        QTimer::singleShot(200, root, [root, &parser, &scroll] {
            // The parser and the option are captured by reference; both live in main() until
            // exec() has returned.
            root->setProperty("scrollTo", parser.value(scroll).toInt());
        });
    if (const std::optional<QString> file = viewer.screenshot())
        dorvo::test::saveScreenshotAndQuit(view, *file);
    // The exit code is kept so that open popups can be closed while the view still exists.
    const int code = app.exec();
    dorvo::test::closeOpenPopups(view);
    return code;
}
