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
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Use the dark theme."));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Window width."), QStringLiteral("px"),
                                   QStringLiteral("1200"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Window height."), QStringLiteral("px"),
                                    QStringLiteral("900"));
    const QCommandLineOption shot(QStringLiteral("screenshot"), QStringLiteral("Save a PNG and quit."),
                                  QStringLiteral("file"));
    const QCommandLineOption sheet(QStringLiteral("open"),
                                   QStringLiteral("Open a demo: sample, form, formModal, confirm, delete, menuSheet, popup, toasts, errorToast."),
                                   QStringLiteral("name"));
    const QCommandLineOption scroll(QStringLiteral("scroll"), QStringLiteral("Scroll the page down by px."),
                                    QStringLiteral("px"), QStringLiteral("0"));
    parser.addOptions({dark, width, height, shot, sheet, scroll});
    parser.process(app);

    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{QStringLiteral("themeMode"), parser.isSet(dark) ? "dark" : "light"}});
    view.setSource(QUrl(QStringLiteral("qrc:/Dorvo/UiKit/KitGalleryPage.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.resize(parser.value(width).toInt(), parser.value(height).toInt());
    view.setTitle(QStringLiteral("UI kit"));
    view.show();

    QQuickItem *root = view.rootObject();
    if (parser.isSet(sheet)) {
        const QString demo = parser.value(sheet);
        QTimer::singleShot(300, root, [root, demo] {
            QMetaObject::invokeMethod(root, "openDemo", Q_ARG(QVariant, demo));
        });
    }
    if (parser.value(scroll).toInt() > 0)
        QTimer::singleShot(200, root, [root, &parser, &scroll] {
            root->setProperty("scrollTo", parser.value(scroll).toInt());
        });
    if (parser.isSet(shot)) {
        const QString file = parser.value(shot);
        QTimer::singleShot(1500, &view, [&view, file] {
            view.grabWindow().save(file);
            QCoreApplication::quit();
        });
    }
    const int code = app.exec();
    dorvo::test::closeOpenPopups(view);
    return code;
}
