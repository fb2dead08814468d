#include "main_window.h"

#include "app_delegate.h"
#include "generated_plugin_registrant.h"

#include <dorvo/engine/engine_view_controller.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace dorvo::runner {

namespace {

constexpr QSize kInitialSize(1280, 800);
constexpr QSize kMinimumSize(800, 600);

}  // namespace

MainWindow::MainWindow(AppDelegate *delegate, QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QString::fromUtf8(kTitle));
    setMinimumSize(kMinimumSize);
    resize(kInitialSize);
    buildMenu(delegate);
}

void MainWindow::buildMenu(AppDelegate *delegate)
{
    QMenu *appMenu = menuBar()->addMenu(QString::fromUtf8(kTitle));

    QAction *checkForUpdates = appMenu->addAction(QString::fromUtf8(kCheckForUpdatesText));
    // On macOS this places the item in the application menu, next to About and Quit.
    checkForUpdates->setMenuRole(QAction::ApplicationSpecificRole);
    connect(checkForUpdates, &QAction::triggered, delegate, &AppDelegate::checkForUpdates);

    appMenu->addSeparator();
    QAction *quit = appMenu->addAction(tr("Quit %1").arg(QString::fromUtf8(kTitle)));
    quit->setMenuRole(QAction::QuitRole);
    quit->setShortcut(QKeySequence::Quit);
    // Closing the windows rather than quitting outright lets a window refuse to close.
    connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows, Qt::QueuedConnection);
}

void MainWindow::awakeFromNib()
{
    auto *controller = new engine::EngineViewController();
    const QRect frame = geometry();
    setCentralWidget(controller);
    // Taking the content must not change the window's frame; a window never placed keeps letting
    // the window manager choose its position.
    if (testAttribute(Qt::WA_Moved))
        setGeometry(frame);
    else
        resize(frame.size());
    RegisterGeneratedPlugins(controller);
    m_appRunning = controller->runApp();
}

void MainWindow::showWhenPresentable(int fallbackMs)
{
    auto *controller = qobject_cast<engine::EngineViewController *>(centralWidget());
    if (!controller || !m_appRunning || controller->presentable()) {
        show();
        return;
    }
    // Shown with App's first frame: the window never appears empty and is laid out and painted
    // once, at its final size.
    connect(controller, &engine::EngineViewController::becamePresentable, this, &QWidget::show,
            Qt::SingleShotConnection);
    QTimer::singleShot(fallbackMs, this, [this] {
        if (!isVisible())
            show();
    });
}

}  // namespace dorvo::runner

#include "moc_main_window.cpp"
