#pragma once

#include <dorvo/engine/engine_api.h>
#include <dorvo/engine/plugin_registry.h>

#include <QPointer>
#include <QWidget>

#include <memory>

QT_BEGIN_NAMESPACE
class QQuickWidget;
QT_END_NAMESPACE

namespace dorvo::engine {

/// The engine host: a widget that owns the QML engine, the view showing App's root item, both
/// ends of the channels and the plugin registry. Runner puts it into its window; App only sees it
/// through EngineApi.
class EngineViewController : public QWidget, public EngineApi, public PluginRegistry {
    Q_OBJECT
public:
    /// Environment variable that overrides where App's library is loaded from.
    static constexpr const char *kAppLibraryVariable = "DORVO_APP_LIBRARY";

    /// An engine with an empty view; App starts with runApp().
    explicit EngineViewController(QWidget *parent = nullptr);
    ~EngineViewController() override;

    /// The QML engine that App's modules and root item live in.
    QQmlEngine *qmlEngine() override;
    /// App's end of the channels.
    BinaryMessenger *messenger() override;
    /// Shows `item` filling the view; a previous root item is deleted.
    void setRootItem(QQuickItem *item) override;
    /// Counts one more deferral of the first frame; while any is left the view paints nothing.
    void deferFirstFrame() override;
    /// Ends one deferral. After the last one the view renders its scene once more and only then
    /// paints, so the first painted frame is the one App had when it allowed it.
    void allowFirstFrame() override;
    /// Whether the view has painted App's first frame.
    bool firstFramePresented() const { return m_firstFramePresented; }
    /// Whether App's content may be shown: App's entry has returned (successfully or not) and no
    /// deferral of its first frame is left.
    bool presentable() const { return m_presentable; }

    /// The native end of the channels: Runner and the native plugins talk to App through it.
    BinaryMessenger *platformMessenger() const;
    /// The registrar for plugin `key`; nullptr when the key was asked for before.
    PluginRegistrar *registrarForPlugin(const QString &key) override;
    /// The registry behind registrarForPlugin, for looking at what was registered.
    const EnginePluginRegistry &pluginRegistry() const;
    /// The item App set as the view's content, or nullptr before App has run.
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
    /// The view painted App's first frame (once per engine).
    void firstFrameShown();
    /// App's content may be shown from now on (see presentable()); emitted once. A window that
    /// waits for it appears with App's first frame instead of blank.
    void becamePresentable();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void callAppEntry(DorvoAppEntry entry);
    void revealFirstFrame();
    void markPresentable();

    // Declared first so it is destroyed last: everything below may hold QML objects of it.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<BinaryMessenger> m_appMessenger;
    std::unique_ptr<BinaryMessenger> m_platformMessenger;
    std::unique_ptr<EnginePluginRegistry> m_registry;
    QPointer<QQuickWidget> m_view;
    bool m_appStarted = false;
    int m_frameDeferrals = 0;
    bool m_revealing = false;
    bool m_firstFramePresented = false;
    bool m_presentable = false;
};

}  // namespace dorvo::engine
