#pragma once

#include <QObject>

namespace dorvo::engine {
class EngineViewController;
}

namespace dorvo::runner {

/// Application-wide behaviour of the executable: when to quit, and the menu commands that reach
/// App. It keeps no state; it looks at the application's windows when asked.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    /// Name of the channel on which Runner's menu commands reach App.
    static constexpr const char *kMenuBarChannel = "ai.dorvo/menu_bar";
    /// Method of the update command on that channel.
    static constexpr const char *kCheckForUpdatesMethod = "checkForUpdates";

    /// A delegate that applies its application settings to the running QApplication.
    explicit AppDelegate(QObject *parent = nullptr);

    /// Closing the last window ends the application.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
#ifdef Q_OS_MACOS
    /// The application opts into secure restorable state (Qt's own application delegate answers
    /// the system; this records the intent next to the other settings).
    static bool applicationSupportsSecureRestorableState() { return true; }
#endif

    /// The engine of the first of the application's main windows that shows one, or nullptr.
    static engine::EngineViewController *mainViewController();

public slots:
    /// The menu's update command: asks App for an update check, without waiting for the answer.
    /// Does nothing when no window shows an engine.
    void checkForUpdates();
    /// The menu's quit command: closes the visible windows in the order they were made and stops
    /// at the first that refuses, so a window can keep the application running. Closing the
    /// last one ends the application.
    void closeAllWindows();
};

}  // namespace dorvo::runner
