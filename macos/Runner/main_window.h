#pragma once

#include <QMainWindow>

namespace dorvo::runner {

class AppDelegate;

/// The application window. It carries its title and menu from construction; awakeFromNib() gives
/// it the engine.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    /// The window's title, set before it is first shown.
    static constexpr const char *kTitle = "dorvo AI";
    /// Text of the menu item that asks App for an update check.
    static constexpr const char *kCheckForUpdatesText = "Check for Updates…";

    /// A window whose menu commands go to `delegate`.
    explicit MainWindow(AppDelegate *delegate, QWidget *parent = nullptr);

    /// Creates the engine view, makes it the window's content while keeping the window's frame,
    /// registers the native plugins and lets App start in the next turn of the event loop.
    void awakeFromNib();
    /// Shows the window together with App's first frame: once the engine view may present App's
    /// content, or at once when App cannot run. A start-up that takes longer than `fallbackMs`
    /// shows the window blank until then, so the client never runs without a window.
    void showWhenPresentable(int fallbackMs = kShowFallbackMs);

    /// How long a start-up may keep the window from appearing.
    static constexpr int kShowFallbackMs = 2000;

private:
    void buildMenu(AppDelegate *delegate);

    bool m_appRunning = false;
};

}  // namespace dorvo::runner
