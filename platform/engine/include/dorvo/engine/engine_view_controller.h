#pragma once

#include <dorvo/engine/engine_api.h>
#include <dorvo/engine/plugin_registry.h>

#include <QMarginsF>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

QT_BEGIN_NAMESPACE
class QQuickItem;
class QQuickWindow;
QT_END_NAMESPACE

namespace dorvo::engine {

/// The engine host: owns the QML engine, both ends of the channels and the plugin registry, and
/// shows App's root item in a Qt Quick window, filling the window's content area. The window is
/// Runner's (given at construction) or, without one, a window of the host's own. App only sees it
/// through EngineApi.
class EngineViewController : public QObject, public EngineApi, public PluginRegistry {
    Q_OBJECT
public:
    /// Environment variable that overrides where App's library is loaded from.
    static constexpr const char *kAppLibraryVariable = "DORVO_APP_LIBRARY";

    /// An engine with an empty content area in `window`, which must outlive it; without a window,
    /// in a window it makes and owns. App starts with runApp().
    explicit EngineViewController(QQuickWindow *window = nullptr, QObject *parent = nullptr);
    ~EngineViewController() override;

    /// The QML engine that App's modules and root item live in.
    QQmlEngine *qmlEngine() override;
    /// App's end of the channels.
    BinaryMessenger *messenger() override;
    /// Shows `item` filling the content area; a previous root item is deleted.
    void setRootItem(QQuickItem *item) override;
    /// Counts one more deferral of the first frame; while any is left the content area is drawn
    /// empty (it still lays out at its real size).
    void deferFirstFrame() override;
    /// Ends one deferral. After the last one the content area is drawn again, so the first frame
    /// that shows App is the one rendered from the state App had when it allowed it.
    void allowFirstFrame() override;
    /// Whether the window has presented App's first frame.
    bool firstFramePresented() const { return m_firstFramePresented; }
    /// Whether App's content may be shown: App's entry has returned (successfully or not) and no
    /// deferral of its first frame is left.
    bool presentable() const { return m_presentable; }

    /// The window showing App.
    QQuickWindow *window() const;
    /// The item App's root item fills: the window's content less the margins.
    QQuickItem *contentArea() const;
    /// Leaves room around the content area for what the window shows beside App (a menu strip).
    void setContentMargins(const QMarginsF &margins);
    QMarginsF contentMargins() const { return m_margins; }

    /// The native end of the channels: Runner and the native plugins talk to App through it.
    BinaryMessenger *platformMessenger() const;
    /// The registrar for plugin `key`; nullptr when the key was asked for before.
    PluginRegistrar *registrarForPlugin(const QString &key) override;
    /// The registry behind registrarForPlugin, for looking at what was registered.
    const EnginePluginRegistry &pluginRegistry() const;
    /// The item App set as the content, or nullptr before App has run.
    QQuickItem *rootItem() const;

    /// Loads App's library and calls its entry point in the next turn of the event loop, so that
    /// everything set up after this call (plugins) is in place first. Returns false, with a
    /// critical log line, when the library or its entry point cannot be found or App already ran.
    bool runApp();
    /// Where runApp() loads App from: the environment override, else ../lib beside the executable.
    static QString appLibraryPath();

signals:
    /// App's entry point returned `status` (0 on success).
    void appEntryFinished(int status);
    /// The window presented App's first frame (once per engine).
    void firstFrameShown();
    /// App's content may be shown from now on (see presentable()); emitted once. A window that
    /// waits for it appears with App's first frame instead of blank.
    void becamePresentable();

private:
    void callAppEntry(DorvoAppEntry entry);
    void layOutContent();
    void revealFirstFrame();
    void markPresentable();
    void noteSynchronized();
    void noteFrameSwapped();

    // Declared first so it is destroyed last: everything below may hold QML objects of it.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<BinaryMessenger> m_appMessenger;
    std::unique_ptr<BinaryMessenger> m_platformMessenger;
    std::unique_ptr<QQuickWindow> m_ownWindow;
    QPointer<QQuickWindow> m_window;
    std::unique_ptr<EnginePluginRegistry> m_registry;
    QPointer<QQuickItem> m_contentArea;
    QPointer<QQuickItem> m_rootItem;
    QMarginsF m_margins;
    bool m_appStarted = false;
    int m_frameDeferrals = 0;
    bool m_firstFramePresented = false;
    bool m_presentable = false;
    // Set on the render thread while the GUI thread waits for it: the frame being synchronized
    // shows App's content.
    std::atomic<bool> m_contentSynchronized = false;
};

}  // namespace dorvo::engine
