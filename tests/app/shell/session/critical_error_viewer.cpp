// Shows the critical error page in a window, for looking at it by eye, over a session with a fake
// identity client; the page's navigation requests are printed:
//   critical_error_viewer [--dark] [--language de|en] [--error personal|connection|none]
//                         [--no-crash-reporting] [--width N] [--height N] [--screenshot out.png]
#include "../fake_crash_reporter.h"
#include "session_fakes.h"

#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/current_user.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/session/auth_notifier.h>
#include <dorvo/shell/session/critical_error.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>
#include <dorvo/test/viewer.h>
#include <dorvo/ui_kit/theme.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "app_modules.h"

namespace {

// Prints where the page asks to go: the router's part, which the viewer does not have.
class NavigationPrinter : public QObject {
    Q_OBJECT
public slots:
    void navigate(const QString &location)
    {
        std::printf("navigate %s\n", qPrintable(location));
        // Without the flush a line would sit in the buffer when stdout is a pipe or a file, and
        // show up late.
        std::fflush(stdout);
    }
};

}  // namespace

// Builds the session first, stores the chosen error in it and then loads the page, so the error is
// there when the page is created. The container is declared before the view and so outlives it, as
// the view's engine is given a pointer to it. Returns 1 if the page does not load, else the event
// loop's code.
int main(int argc, char **argv)
{
    using namespace dorvo;
    using namespace dorvo::shell;
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption error(QStringLiteral("error"), QStringLiteral("Stored error: personal, connection or none."),
                                   QStringLiteral("kind"), QStringLiteral("personal"));
    const QCommandLineOption noReporting(QStringLiteral("no-crash-reporting"),
                                         QStringLiteral("Crash reporting does not run (no feedback)."));
    // Made before process(), so that the parser knows the shared options such as --dark by the
    // time it reads the arguments; process() ends the program on an unknown option.
    const dorvo::test::ViewerOptions viewer(parser, 900, 700);
    parser.addOptions({error, noReporting});
    parser.process(app);

    app::importQmlModules();
    ui_kit::initUiKit();
    // Qt Quick Controls needs its style before the first QML that imports it is loaded; a later
    // call has no effect.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    auto prefs = std::make_shared<MemoryPreferencesStore>(
        PreferenceMap{{QStringLiteral("language"), viewer.language()}});
    auto cache = test::runTask(PreferencesCache::load(prefs));
    state::Container container({
        preferencesCacheProvider.overrideWithValue(cache),
        crashReporterProvider.overrideWithValue(std::make_shared<fakes::FakeCrashReporter>(!parser.isSet(noReporting))),
        secureStoreProvider.overrideWithValue(std::make_shared<oidc::MemorySecureStore>()),
        browserSessionProvider.overrideWithValue(std::make_shared<fakes::FakeBrowserSession>()),
        userManagerFactoryProvider.overrideWithValue(
            [](oidc::OidcConfig config, std::shared_ptr<oidc::SecureStore> store,
               std::shared_ptr<oidc::BrowserSession>) -> std::unique_ptr<oidc::UserManager> {
                return std::make_unique<fakes::FakeUserManager>(std::move(config), std::move(store));
            }),
    });
    // Any other value, "none" or a misspelt one, stores no error. Without the option the value is
    // "personal".
    if (parser.value(error) == QLatin1String("personal"))
        container.read(connectionErrorProvider)->report(CriticalError(PersonalSpaceError{}));
    else if (parser.value(error) == QLatin1String("connection"))
        container.read(connectionErrorProvider)->report(CriticalError(api::ConnectionErrorState("viewer")));

    QQuickView view;
    state::Container::setForEngine(*view.engine(), &container);
    auto *texts = new AppTexts(lookupAppLocalizations(viewer.language()), &view);
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    applyTextsToQml(*view.engine(), texts->localizations());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // Initial properties are applied while the root object is created, so they have to be set
    // before setSource().
    view.setInitialProperties({{QStringLiteral("texts"), QVariant::fromValue(texts)}});
    view.setSource(QUrl(QStringLiteral("qrc:/Dorvo/Shell/Session/CriticalErrorPage.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    NavigationPrinter printer;
    // rootObject() gives a plain QQuickItem, which has no such signal in C++, so the connection is
    // made by its text signature. A failed load has already returned above, so the root object
    // exists here.
    QObject::connect(view.rootObject(), SIGNAL(navigationRequested(QString)), &printer, SLOT(navigate(QString)));
    dorvo::test::setThemeMode(*view.engine(), viewer.dark());
    view.resize(viewer.size());
    view.setTitle(QStringLiteral("Critical error page"));
    view.show();
    if (const std::optional<QString> file = viewer.screenshot())
        dorvo::test::saveScreenshotAndQuit(view, *file);
    const int code = app.exec();
    // Popups are closed while the view and its engine still exist; both are destroyed when main
    // returns.
    dorvo::test::closeOpenPopups(view);
    return code;
}

#include "critical_error_viewer.moc"
