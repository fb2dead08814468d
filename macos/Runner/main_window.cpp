#include "main_window.h"

#include "app_delegate.h"
#include "generated_plugin_registrant.h"

#include <dorvo/engine/engine_api.h>
#include <dorvo/engine/engine_view_controller.h>
#include <dorvo/load_time_pages/load_time_pages.h>

#include <QAction>
#include <QFile>
#include <QKeySequence>
#include <QLibrary>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQuickItem>
#include <QTimer>

#ifdef Q_OS_MACOS
#include <QMenu>
#include <QMenuBar>
#endif

namespace dorvo::runner {

namespace {

#ifndef Q_OS_MACOS
Q_LOGGING_CATEGORY(lcWindow, "dorvo.runner.window")
#endif

constexpr QSize kInitialSize(1280, 800);
constexpr QSize kMinimumSize(800, 600);

// The desktop's quit keys; where the platform names none (the Windows scheme, a headless
// platform), Ctrl+Q as on every Linux desktop.
QKeySequence quitKeys()
{
    const QKeySequence platform(QKeySequence::Quit);
    return platform.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : platform;
}

}  // namespace

MainWindow::MainWindow(AppDelegate *delegate, QWindow *parent) : QQuickWindow(parent)
{
    setTitle(QString::fromUtf8(kTitle));
    setMinimumSize(kMinimumSize);
    resize(kInitialSize);
    buildMenu(delegate);
}

MainWindow::~MainWindow()
{
    // The strip and App's content are QML objects of the engine: they go, with the engine,
    // while the window they are shown in still exists.
    delete m_menuStrip.data();
    delete m_controller.data();
}

void MainWindow::buildMenu(AppDelegate *delegate)
{
    m_checkForUpdates = new QAction(QString::fromUtf8(kCheckForUpdatesText), this);
    // On macOS this places the item in the application menu, next to About and Quit.
    m_checkForUpdates->setMenuRole(QAction::ApplicationSpecificRole);
    connect(m_checkForUpdates, &QAction::triggered, delegate, &AppDelegate::checkForUpdates);

    m_quit = new QAction(tr("Quit %1").arg(QString::fromUtf8(kTitle)), this);
    m_quit->setMenuRole(QAction::QuitRole);
    m_quit->setShortcut(quitKeys());
    // Closing the windows rather than quitting outright lets a window refuse to close.
    connect(m_quit, &QAction::triggered, delegate, &AppDelegate::closeAllWindows, Qt::QueuedConnection);

#ifdef Q_OS_MACOS
    // The desktop's own menu bar: a menu bar without a window becomes the application's.
    m_nativeMenuBar = std::make_unique<QMenuBar>(nullptr);
    QMenu *appMenu = m_nativeMenuBar->addMenu(QString::fromUtf8(kTitle));
    appMenu->addAction(m_checkForUpdates);
    appMenu->addSeparator();
    appMenu->addAction(m_quit);
#endif
}

engine::EngineViewController *MainWindow::viewController() const
{
    return m_controller.data();
}

QQuickItem *MainWindow::menuStrip() const
{
    return m_menuStrip.data();
}

void MainWindow::awakeFromNib()
{
    if (m_controller)
        return;
    // The engine takes the window's content as it is: the window's frame stays, and a window never
    // placed keeps letting the window manager choose its position.
    m_controller = new engine::EngineViewController(this, this);
#ifndef Q_OS_MACOS
    // Room for the strip from the start, so App lays out once, at its final size.
    m_controller->setContentMargins(QMarginsF(0, kMenuStripHeight, 0, 0));
#endif
    RegisterGeneratedPlugins(m_controller);
    m_appRunning = m_controller->runApp();
    // A library's relocation tables are read once, while it loads: they go back to the kernel
    // after the start, and after each later load (a screen's modules, a plugin).
    new load_time_pages::LoadTimePageRelease(this, 2000, this);
    // The strip is made once App's entry has run (before the window is shown, unless the start-up
    // takes longer than the fallback): it draws with the application font App chose instead of
    // loading the system's default font for itself.
    if (m_appRunning) {
        connect(m_controller, &engine::EngineViewController::appEntryFinished, this, &MainWindow::showMenuStrip,
                Qt::SingleShotConnection);
        connect(m_controller, &engine::EngineViewController::appEntryFinished, this,
                &MainWindow::releaseAppSymbolTables, Qt::SingleShotConnection);
    } else {
        showMenuStrip();
    }
}

void MainWindow::releaseAppSymbolTables()
{
    // App is loaded privately and binds its calls when it loads: once its entry point has been
    // found, no one looks a name up in it again, and its tables of names are 1 MiB.
    QLibrary app(engine::EngineViewController::appLibraryPath());
    if (app.load())
        load_time_pages::releaseSymbolTables(reinterpret_cast<const void *>(app.resolve(kDorvoAppEntrySymbol)));
}

void MainWindow::showMenuStrip()
{
#ifndef Q_OS_MACOS
    // Compiled from its text each time: the engine's disk cache cannot tell a changed strip from
    // the one a previous build left behind, as the text lives in the executable.
    QFile source(QStringLiteral(":/dorvo/runner/MenuStrip.qml"));
    source.open(QIODevice::ReadOnly);
    QQmlComponent component(m_controller->qmlEngine());
    component.setData(source.readAll(), QUrl(QStringLiteral("qrc:/dorvo/runner/MenuStrip.qml")));
    QObject *created = component.createWithInitialProperties({
        {QStringLiteral("title"), QString::fromUtf8(kTitle)},
        {QStringLiteral("checkForUpdatesText"), m_checkForUpdates->text()},
        {QStringLiteral("quitText"), m_quit->text()},
        {QStringLiteral("quitSequence"), m_quit->shortcut().toString(QKeySequence::PortableText)},
        {QStringLiteral("quitShortcutText"), m_quit->shortcut().toString(QKeySequence::NativeText)},
    });
    auto *strip = qobject_cast<QQuickItem *>(created);
    if (!strip) {
        // The window still works without its menu: App is shown in all of it.
        qCCritical(lcWindow) << "The menu strip failed to load:" << component.errorString();
        delete created;
        m_controller->setContentMargins(QMarginsF());
        return;
    }
    strip->setParent(this);
    strip->setParentItem(contentItem());
    strip->setHeight(kMenuStripHeight);
    const auto fitWidth = [this, strip] { strip->setWidth(width()); };
    connect(this, &QWindow::widthChanged, strip, fitWidth);
    fitWidth();
    connect(strip, SIGNAL(checkForUpdatesTriggered()), m_checkForUpdates, SLOT(trigger()));
    connect(strip, SIGNAL(quitTriggered()), m_quit, SLOT(trigger()));
    m_menuStrip = strip;
#endif
}

void MainWindow::showWhenPresentable(int fallbackMs)
{
    if (!m_controller || !m_appRunning || m_controller->presentable()) {
        show();
        return;
    }
    // Shown with App's first frame: the window never appears empty and is laid out and drawn
    // once, at its final size.
    connect(m_controller, &engine::EngineViewController::becamePresentable, this, &QWindow::show,
            Qt::SingleShotConnection);
    QTimer::singleShot(fallbackMs, this, [this] {
        if (!isVisible())
            show();
    });
}

}  // namespace dorvo::runner

#include "moc_main_window.cpp"
