#include "app_delegate.h"

#include "main_window.h"

#include <dorvo/engine/engine_view_controller.h>
#include <dorvo/engine/method_channel.h>

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

namespace dorvo::runner {

AppDelegate::AppDelegate(QObject *parent) : QObject(parent)
{
    QGuiApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}

engine::EngineViewController *AppDelegate::mainViewController()
{
    // The application's window list keeps the order the windows were made in.
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (auto *mainWindow = qobject_cast<MainWindow *>(window)) {
            if (engine::EngineViewController *controller = mainWindow->viewController())
                return controller;
        }
    }
    return nullptr;
}

void AppDelegate::checkForUpdates()
{
    engine::EngineViewController *controller = mainViewController();
    if (!controller)
        return;
    // A channel per command, and no reply handler: the answer, even an error, does not matter here.
    engine::MethodChannel(controller->platformMessenger(), QString::fromLatin1(kMenuBarChannel))
        .invokeMethod(QString::fromLatin1(kCheckForUpdatesMethod));
}

void AppDelegate::closeAllWindows()
{
    QList<QPointer<QWindow>> windows;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        windows.append(window);
    for (const QPointer<QWindow> &window : windows) {
        // Closing one window may close or delete others (its dialogs).
        if (!window || !window->isVisible())
            continue;
        if (!window->close())
            return;
    }
}

}  // namespace dorvo::runner

#include "moc_app_delegate.cpp"
