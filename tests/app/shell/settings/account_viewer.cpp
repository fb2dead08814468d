// Shows the personal settings page (or the lockout sheet over it) in a window, for looking at it
// by eye, over the stand-in core API and a signed-in session:
//   account_viewer [--dark] [--language de|en] [--width N] [--height N] [--lockout] [--change-name]
//                  [--screenshot out.png]
#include "account_fixture.h"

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
                                   QStringLiteral("1300"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Window height."), QStringLiteral("px"),
                                    QStringLiteral("800"));
    const QCommandLineOption lockout(QStringLiteral("lockout"), QStringLiteral("Sign in an inactive user."));
    const QCommandLineOption changeName(QStringLiteral("change-name"), QStringLiteral("Open the change-name sheet."));
    const QCommandLineOption shot(QStringLiteral("screenshot"), QStringLiteral("Save a PNG and quit."),
                                  QStringLiteral("file"));
    parser.addOptions({dark, language, width, height, lockout, changeName, shot});
    parser.process(app);

    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    dorvo::test::AccountFixture fixture;
    auto groups = nlohmann::json::array({dorvo::test::groupJson("g1", "Engineering"), dorvo::test::groupJson("g2", "Product")});
    fixture.backend().setResponse("GET", "/users/me/groups", dorvo::test::jsonAnswer(groups));
    auto spaces = nlohmann::json::array({dorvo::test::spaceJson("s1", "Handbook"), dorvo::test::spaceJson("s2", "Legal"),
                                         dorvo::test::spaceJson("s3", "Roadmap 2026")});
    fixture.backend().setResponse("GET", "/spaces", dorvo::test::jsonAnswer(spaces));
    fixture.signIn(dorvo::test::userDetails("Ada", "Lovelace", !parser.isSet(lockout)));

    QQuickView view;
    auto *texts = new dorvo::shell::AppTexts(dorvo::shell::lookupAppLocalizations(parser.value(language)), &view);
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    dorvo::state::Container::setForEngine(*view.engine(), &fixture.container());
    dorvo::shell::applyTextsToQml(*view.engine(), texts->localizations());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // The theme is a singleton of the engine: set its mode before the page shows.
    QQmlComponent themeSetter(view.engine());
    themeSetter.setData(QStringLiteral("import QtQuick\nimport Dorvo.UiKit\nQtObject { Component.onCompleted: Theme.mode = \"%1\" }\n")
                            .arg(parser.isSet(dark) ? QStringLiteral("dark") : QStringLiteral("light"))
                            .toUtf8(),
                        QUrl());
    std::unique_ptr<QObject> themeMode(themeSetter.create());
    if (!themeMode)
        qWarning().noquote() << themeSetter.errorString();
    // The page on the app's background, inside the lockout guard as the signed-in screens are.
    const QByteArray root = R"(
import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Settings
Rectangle {
    id: root
    required property AppTexts texts
    function openChangeName() { page.openChangeName() }
    color: Theme.colors.background
    AccountLockoutGuard {
        anchors.fill: parent
        texts: root.texts
        routePath: "/settings/personal"
        PersonalSettingsPage { id: page; anchors.fill: parent; texts: root.texts }
    }
}
)";
    QQmlComponent rootComponent(view.engine());
    rootComponent.setData(root, QUrl(QStringLiteral("qrc:/account_viewer.qml")));
    view.setInitialProperties({{QStringLiteral("texts"), QVariant::fromValue(texts)}});
    QObject *made = rootComponent.createWithInitialProperties({{QStringLiteral("texts"), QVariant::fromValue(texts)}},
                                                              view.engine()->rootContext());
    auto *item = qobject_cast<QQuickItem *>(made);
    if (!item) {
        qWarning().noquote() << rootComponent.errorString();
        return 1;
    }
    view.setContent(QUrl(), &rootComponent, item);
    view.resize(parser.value(width).toInt(), parser.value(height).toInt());
    view.setTitle(QStringLiteral("Personal settings"));
    view.show();

    if (parser.isSet(changeName))
        QTimer::singleShot(300, item, [item] { QMetaObject::invokeMethod(item, "openChangeName"); });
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
