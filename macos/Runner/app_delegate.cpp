#include "app_delegate.h"

#include <dorvo/engine/engine_view_controller.h>
#include <dorvo/engine/method_channel.h>

#include <QApplication>
#include <QMainWindow>
#include <QWindow>

namespace dorvo::runner {

namespace {

engine::EngineViewController *engineOf(QWidget *widget)
{
    auto *window = qobject_cast<QMainWindow *>(widget);
    return window ? qobject_cast<engine::EngineViewController *>(window->centralWidget()) : nullptr;
}

}  // namespace

AppDelegate::AppDelegate(QObject *parent) : QObject(parent)
{
    QGuiApplication::setQuitOnLastWindowClosed(applicationShouldTerminateAfterLastWindowClosed());
}

engine::EngineViewController *AppDelegate::mainViewController()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    // The application's window list keeps creation order; the widget list does not, so walk the
    // windows and match each to its widget.
    const QWindowList windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        for (QWidget *widget : widgets) {
            if (widget->windowHandle() == window) {
                if (auto *controller = engineOf(widget))
                    return controller;
            }
        }
    }
    // Main windows that were never shown have no window yet; they still count, after the others.
    for (QWidget *widget : widgets) {
        if (!widget->windowHandle()) {
            if (auto *controller = engineOf(widget))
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

}  // namespace dorvo::runner

#include "moc_app_delegate.cpp"
