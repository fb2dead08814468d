#pragma once

#include <QPointer>
#include <QQuickWindow>

#include <memory>

QT_BEGIN_NAMESPACE
class QAction;
class QMenuBar;
class QQuickItem;
QT_END_NAMESPACE

namespace dorvo::engine {
class EngineViewController;
}

namespace dorvo::runner {

class AppDelegate;

/// The application window: a Qt Quick window showing App below the application menu. It carries
/// its title and menu commands from construction; awakeFromNib() gives it the engine.
class MainWindow : public QQuickWindow {
    Q_OBJECT
public:
    /// The window's title, set before it is first shown.
    static constexpr const char *kTitle = "dorvo AI";
    /// Text of the menu item that asks App for an update check.
    static constexpr const char *kCheckForUpdatesText = "Check for Updates…";
    /// Height of the menu strip drawn above App where the desktop has no menu bar of its own,
    /// about that of a desktop window's menu bar.
    static constexpr int kMenuStripHeight = 22;

    /// A window whose menu commands go to `delegate`.
    explicit MainWindow(AppDelegate *delegate, QWindow *parent = nullptr);
    ~MainWindow() override;

    /// Creates the engine showing App in this window below the menu, keeping the window's frame,
    /// registers the native plugins and lets App start in the next turn of the event loop.
    void awakeFromNib();
    /// Shows the window together with App's first frame: once the engine may present App's
    /// content, or at once when App cannot run. A start-up that takes longer than `fallbackMs`
    /// shows the window blank until then, so the client never runs without a window.
    void showWhenPresentable(int fallbackMs = kShowFallbackMs);

    /// How long a start-up may keep the window from appearing.
    static constexpr int kShowFallbackMs = 2000;

    /// The engine showing App, or nullptr before awakeFromNib().
    engine::EngineViewController *viewController() const;
    /// The application menu's commands.
    QAction *checkForUpdatesAction() const { return m_checkForUpdates; }
    QAction *quitAction() const { return m_quit; }
    /// The menu drawn in the window above App, or nullptr until App's entry has run (and where
    /// the desktop shows the menu itself).
    QQuickItem *menuStrip() const;

private:
    void buildMenu(AppDelegate *delegate);
    void showMenuStrip();
    void releaseAppSymbolTables();

    QAction *m_checkForUpdates = nullptr;
    QAction *m_quit = nullptr;
    QPointer<engine::EngineViewController> m_controller;
    QPointer<QQuickItem> m_menuStrip;
#ifdef Q_OS_MACOS
    std::unique_ptr<QMenuBar> m_nativeMenuBar;
#endif
    bool m_appRunning = false;
};

}  // namespace dorvo::runner
