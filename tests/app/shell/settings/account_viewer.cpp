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

// Returns 1 when the QML root can't be made, otherwise the event loop's exit code. The canned
// answers and the sign-in are in place before any QML is created, so the page finds its data from
// its first binding on.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption lockout(QStringLiteral("lockout"), QStringLiteral("Sign in an inactive user."));
    const QCommandLineOption changeName(QStringLiteral("change-name"), QStringLiteral("Open the change-name sheet."));
    const dorvo::test::ViewerOptions viewer(parser, 1300, 800);
    // Has to come before process(), which ends the program on an option the parser doesn't know.
    parser.addOptions({lockout, changeName});
    parser.process(app);

    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    // Qt Quick Controls fixes its style when the first QML that imports it loads, so a later call
    // would have no effect.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    // Declared before the view and therefore destroyed after it: the view's engine is given a bare
    // pointer to this fixture's container.
    dorvo::test::AccountFixture fixture;
    auto groups = nlohmann::json::array({dorvo::test::groupJson("g1", "Engineering"), dorvo::test::groupJson("g2", "Product")});
    fixture.backend().setResponse("GET", "/users/me/groups", dorvo::test::jsonAnswer(groups));
    auto spaces = nlohmann::json::array({dorvo::test::spaceJson("s1", "Handbook"), dorvo::test::spaceJson("s2", "Legal"),
                                         dorvo::test::spaceJson("s3", "Roadmap 2026")});
    fixture.backend().setResponse("GET", "/spaces", dorvo::test::jsonAnswer(spaces));
    // With --lockout the third argument is false, so the user is signed in with isActive false,
    // the state the lockout guard is there to show.
    fixture.signIn(dorvo::test::userDetails("Ada", "Lovelace", !parser.isSet(lockout)));

    QQuickView view;
    auto *texts = new dorvo::shell::AppTexts(dorvo::shell::lookupAppLocalizations(viewer.language()), &view);
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    dorvo::state::Container::setForEngine(*view.engine(), &fixture.container());
    dorvo::shell::applyTextsToQml(*view.engine(), texts->localizations());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    dorvo::test::setThemeMode(*view.engine(), viewer.dark());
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
    // The root declares `texts` as a required property, so creation fails unless the value is
    // passed in here; setting it afterwards would be too late.
    QObject *made = rootComponent.createWithInitialProperties({{QStringLiteral("texts"), QVariant::fromValue(texts)}},
                                                              view.engine()->rootContext());
    auto *item = qobject_cast<QQuickItem *>(made);
    // Null both when the QML didn't compile or build and when its root isn't a QQuickItem.
    if (!item) {
        qWarning().noquote() << rootComponent.errorString();
        return 1;
    }
    view.setContent(QUrl(), &rootComponent, item);
    view.resize(viewer.size());
    view.setTitle(QStringLiteral("Personal settings"));
    view.show();

    // The delay counts once the loop below runs, giving the page time to appear. With the item as
    // context, the call is dropped if the item is gone by then.
    if (parser.isSet(changeName))
        QTimer::singleShot(300, item, [item] { QMetaObject::invokeMethod(item, "openChangeName"); });
    if (const std::optional<QString> file = viewer.screenshot())
        dorvo::test::saveScreenshotAndQuit(view, *file);
    const int code = app.exec();
    // Done while the view, its engine and the fixture still exist; returning destroys them in
    // reverse order.
    dorvo::test::closeOpenPopups(view);
    return code;
}
