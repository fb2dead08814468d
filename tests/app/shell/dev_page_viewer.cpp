// Shows the developer page in a window, for looking at it by eye:
//   dev_page_viewer [--dark] [--language de|en] [--width N] [--height N] [--open sample] [--screenshot out.png]
#include <dorvo/shell/texts.h>
#include <dorvo/ui_kit/theme.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

#include <memory>

#include <dorvo/test/viewer.h>

#include "app_modules.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Use the dark theme."));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("Texts: de or en."),
                                      QStringLiteral("code"), QStringLiteral("en"));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Window width."), QStringLiteral("px"),
                                   QStringLiteral("1000"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Window height."), QStringLiteral("px"),
                                    QStringLiteral("700"));
    const QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Open the sample sheet (sample)."),
                                  QStringLiteral("name"));
    const QCommandLineOption shot(QStringLiteral("screenshot"), QStringLiteral("Save a PNG and quit."),
                                  QStringLiteral("file"));
    parser.addOptions({dark, language, width, height, open, shot});
    parser.process(app);

    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQuickView view;
    auto *texts = new dorvo::shell::AppTexts(dorvo::shell::lookupAppLocalizations(parser.value(language)), &view);
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    dorvo::shell::applyTextsToQml(*view.engine(), texts->localizations());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setInitialProperties({{QStringLiteral("texts"), QVariant::fromValue(texts)}});
    view.setSource(QUrl(QStringLiteral("qrc:/Dorvo/Shell/Dev/DeveloperPage.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    // The theme is a singleton of the engine: set its mode from QML.
    QQmlComponent themeSetter(view.engine());
    themeSetter.setData(QStringLiteral("import QtQuick\nimport Dorvo.UiKit\nQtObject { Component.onCompleted: Theme.mode = \"%1\" }\n")
                            .arg(parser.isSet(dark) ? QStringLiteral("dark") : QStringLiteral("light"))
                            .toUtf8(),
                        QUrl());
    std::unique_ptr<QObject> themeMode(themeSetter.create());
    if (!themeMode)
        qWarning().noquote() << themeSetter.errorString();
    view.resize(parser.value(width).toInt(), parser.value(height).toInt());
    view.setTitle(QStringLiteral("Developer page"));
    view.show();

    QQuickItem *root = view.rootObject();
    if (parser.value(open) == QLatin1String("sample"))
        QTimer::singleShot(300, root, [root] { QMetaObject::invokeMethod(root, "openSampleSheet"); });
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
