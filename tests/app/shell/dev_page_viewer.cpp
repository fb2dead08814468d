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

// Prepares the modules, the kit and the style before any QML is loaded, then runs the page until
// the window closes. Returns 1 when the page does not load.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Open the sample sheet (sample)."),
                                  QStringLiteral("name"));
    // Adds its own options to the parser, so it has to exist before process() reads the command
    // line.
    const dorvo::test::ViewerOptions viewer(parser, 1000, 700);
    parser.addOptions({open});
    parser.process(app);

    dorvo::app::importQmlModules();
    dorvo::ui_kit::initUiKit();
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQuickView view;
    // Owned by the view as a QObject child, so the texts outlive the page, which the view deletes
    // earlier in its destruction.
    auto *texts = new dorvo::shell::AppTexts(dorvo::shell::lookupAppLocalizations(viewer.language()), &view);
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    dorvo::shell::applyTextsToQml(*view.engine(), texts->localizations());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    // Has to come before setSource, which creates the page.
    view.setInitialProperties({{QStringLiteral("texts"), QVariant::fromValue(texts)}});
    view.setSource(QUrl(QStringLiteral("qrc:/Dorvo/Shell/Dev/DeveloperPage.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    dorvo::test::setThemeMode(*view.engine(), viewer.dark());
    view.resize(viewer.size());
    view.setTitle(QStringLiteral("Developer page"));
    view.show();

    QQuickItem *root = view.rootObject();
    // Waits 300 ms after the window is shown. With root as context, the timer does nothing if the
    // page is gone by then.
    if (parser.value(open) == QLatin1String("sample"))
        QTimer::singleShot(300, root, [root] { QMetaObject::invokeMethod(root, "openSampleSheet"); });
    if (const std::optional<QString> file = viewer.screenshot())
        dorvo::test::saveScreenshotAndQuit(view, *file);
    const int code = app.exec();
    // Runs while the view and its engine still exist.
    dorvo::test::closeOpenPopups(view);
    return code;
}
