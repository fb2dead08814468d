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

private:
    void callAppEntry(DorvoAppEntry entry);

    // Declared first so it is destroyed last: everything below may hold QML objects of it.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<BinaryMessenger> m_appMessenger;
    std::unique_ptr<BinaryMessenger> m_platformMessenger;
    std::unique_ptr<EnginePluginRegistry> m_registry;
    QPointer<QQuickWidget> m_view;
    bool m_appStarted = false;
};

}  // namespace dorvo::engine
