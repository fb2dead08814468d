#pragma once

#include <QStringList>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
class QWindow;
QT_END_NAMESPACE

namespace dorvo::engine {

class BinaryMessenger;

/// Base of every native plugin object; the registrar that it was added to owns it.
class Plugin {
public:
    virtual ~Plugin() = default;
};

/// What one plugin gets from the engine: the native end of the channels, the engine's view, and
/// a place to keep its objects for as long as the engine lives.
class PluginRegistrar {
public:
    /// A registrar handing out `messenger` and `view`.
    PluginRegistrar(BinaryMessenger *messenger, QWindow *view);
    ~PluginRegistrar();
    PluginRegistrar(const PluginRegistrar &) = delete;
    PluginRegistrar &operator=(const PluginRegistrar &) = delete;

    /// The native end of the engine's channels.
    BinaryMessenger *messenger() const;
    /// The window that shows the engine: the application window.
    QWindow *view() const;
    /// Keeps `plugin` alive until the engine goes; plugins are destroyed in reverse order.
    void addPlugin(std::unique_ptr<Plugin> plugin);

private:
    QPointer<BinaryMessenger> m_messenger;
    QPointer<QWindow> m_view;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
};

/// Hands out one registrar per plugin key.
class PluginRegistry {
public:
    virtual ~PluginRegistry() = default;
    /// The registrar for the plugin `key` (its class name); nullptr, with a critical log line,
    /// when the key has been asked for before: two plugins under one key would fight over channels.
    virtual PluginRegistrar *registrarForPlugin(const QString &key) = 0;
};

/// The engine's registry: registrars share the engine's messenger and view.
class EnginePluginRegistry final : public PluginRegistry {
public:
    /// A registry whose registrars hand out `messenger` and `view`.
    EnginePluginRegistry(BinaryMessenger *messenger, QWindow *view);
    ~EnginePluginRegistry() override;

    /// A new registrar for `key`; nullptr when the key was asked for before.
    PluginRegistrar *registrarForPlugin(const QString &key) override;
    /// Whether a registrar was handed out for `key`.
    bool hasPlugin(const QString &key) const;
    /// The keys in the order they were registered.
    QStringList pluginKeys() const;

private:
    BinaryMessenger *m_messenger;
    QWindow *m_view;
    // In registration order, so plugins go in the reverse order they came.
    std::vector<std::pair<QString, std::unique_ptr<PluginRegistrar>>> m_registrars;
};

}  // namespace dorvo::engine
