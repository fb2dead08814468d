#pragma once

#include <dorvo/engine/binary_messenger.h>
#include <dorvo/shell/services/auto_updater_client.h>

#include <QObject>
#include <QPointer>

#include <memory>

class QQmlEngine;

namespace dorvo::shell {

/// What App's views reach of the engine: its messenger and the plugin clients over it. One lives
/// as a child of each QML engine (installed by the entry point), so it ends with that engine and
/// a view finds the one of its own engine.
class EngineServices : public QObject {
    Q_OBJECT

public:
    /// Services over `messenger`; the auto updater talks to the AutoUpdaterPlugin over it unless
    /// `updater` is given.
    explicit EngineServices(engine::BinaryMessenger *messenger, std::shared_ptr<AutoUpdaterClient> updater = {},
                            QObject *parent = nullptr);

    /// Installs `services` into `engine` (which takes ownership), replacing earlier ones.
    static EngineServices *install(QQmlEngine &engine, std::unique_ptr<EngineServices> services);
    /// The services of `engine`; null when none were installed.
    static EngineServices *of(const QQmlEngine *engine);
    /// The services of the engine that created the QML object `object`; null outside QML.
    static EngineServices *forObject(const QObject *object);

    /// App's end of the engine's channels (null once the engine's messenger is gone).
    engine::BinaryMessenger *messenger() const { return m_messenger; }
    /// The auto-update framework's client.
    std::shared_ptr<AutoUpdaterClient> autoUpdater() const { return m_autoUpdater; }

private:
    QPointer<engine::BinaryMessenger> m_messenger;
    std::shared_ptr<AutoUpdaterClient> m_autoUpdater;
};

}  // namespace dorvo::shell
