// Shows the navigation shell's pages in a window, for looking at them by eye:
//   navigation_viewer [--location /chat] [--page noconnection|resource] [--width N] [--height N]
//                     [--dark] [--language de|en] [--collapsed] [--screenshot out.png]
// The location goes through the app's router and its page table, signed in and online.
#include <dorvo/shell/texts.h>
#include <dorvo/ui_kit/theme.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

#include <memory>

#include <dorvo/test/viewer.h>

#include "app_modules.h"

Q_IMPORT_QML_PLUGIN(Dorvo_Shell_Navigation_TestingPlugin)

namespace {

QByteArray sceneFor(const QString &page)
{
    QByteArray content;
    if (page == QLatin1String("noconnection"))
        content = "NoConnectionPage { anchors.fill: parent; texts: fixture.texts }";
    else if (page == QLatin1String("resource"))
        content = "Rectangle { anchors.fill: parent; color: Theme.colors.surface\n"
                  "  NotFoundView { anchors.fill: parent; isResource: true; texts: fixture.texts } }";
    else
        content = "AppRouterView { anchors.fill: parent; router: fixture.router; texts: fixture.texts }";
    return "import QtQuick\nimport Dorvo.UiKit\nimport Dorvo.Shell.Routing\nimport Dorvo.Shell.Navigation\n"
           "import Dorvo.Shell.Navigation.Testing\n"
           "Rectangle {\n"
           "  property alias fixture: fixture\n"
           "  color: Theme.colors.surface\n"
           "  NavigationFixture { id: fixture }\n  "
           + content + "\n}\n";
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption location(QStringLiteral("location"), QStringLiteral("Where to go."),
                                      QStringLiteral("location"), QStringLiteral("/chat"));
    const QCommandLineOption page(QStringLiteral("page"), QStringLiteral("A page outside the router: noconnection, resource."),
                                  QStringLiteral("name"));
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Use the dark theme."));
    const QCommandLineOption collapsed(QStringLiteral("collapsed"), QStringLiteral("Fold the chat side panel."));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("Texts: de or en."),
                                      QStringLiteral("code"), QStringLiteral("en"));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Window width."), QStringLiteral("px"),
                                   QStringLiteral("1300"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Window height."), QStringLiteral("px"),
                                    QStringLiteral("800"));
    const QCommandLineOption shot(QStringLiteral("screenshot"), QStringLiteral("Save a PNG and quit."),
                                  QStringLiteral("file"));
    parser.addOptions({location, page, dark, collapsed, language, width, height, shot});
    parser.process(app);

    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    dorvo::shell::applyTextsToQml(*view.engine(), *dorvo::shell::lookupAppLocalizations(parser.value(language)));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(parser.value(width).toInt(), parser.value(height).toInt());

    QQmlComponent themeSetter(view.engine());
    themeSetter.setData(QStringLiteral("import QtQuick\nimport Dorvo.UiKit\nQtObject { Component.onCompleted: Theme.mode = \"%1\" }\n")
                            .arg(parser.isSet(dark) ? QStringLiteral("dark") : QStringLiteral("light"))
                            .toUtf8(),
                        QUrl());
    std::unique_ptr<QObject> themeMode(themeSetter.create());

    QQmlComponent scene(view.engine());
    scene.setData(sceneFor(parser.value(page)), QUrl(QStringLiteral("qrc:/navigation_viewer.qml")));
    auto *root = qobject_cast<QQuickItem *>(scene.beginCreate(view.rootContext()));
    if (!root) {
        qWarning().noquote() << scene.errorString();
        return 1;
    }
    QObject *fixture = root->property("fixture").value<QObject *>();
    scene.completeCreate();
    QMetaObject::invokeMethod(fixture, "start", Q_ARG(double, parser.value(width).toDouble()),
                              Q_ARG(QString, parser.value(language)));
    if (parser.isSet(collapsed)) {
        QQmlComponent folder(view.engine());
        folder.setData("import QtQuick\nimport Dorvo.Shell.Navigation\n"
                       "SidePanelExpandedHandle { type: SidebarType.Chat; onNotifierChanged: if (notifier) notifier.toggle() }\n",
                       QUrl());
        folder.create(view.rootContext())->setParent(root);
    }
    QMetaObject::invokeMethod(fixture, "go", Q_ARG(QString, parser.value(location)));
    view.setContent(QUrl(), nullptr, root);
    view.setTitle(QStringLiteral("Navigation shell"));
    view.show();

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
