/*
 * Ties an EngineServices object to a QML engine as a direct child with a fixed object name, and
 * finds it again by that name, so no separate registry is needed.
 */
#include "dorvo/shell/desktop/engine_services.h"

#include <QQmlEngine>

namespace dorvo::shell {

namespace {

const QString kObjectName = QStringLiteral("dorvo.engineServices");

}  // namespace

EngineServices::EngineServices(engine::BinaryMessenger *messenger, std::shared_ptr<AutoUpdaterClient> updater,
                               QObject *parent)
    : QObject(parent),
      m_messenger(messenger),
      m_autoUpdater(updater ? std::move(updater) : std::make_shared<ChannelAutoUpdaterClient>(messenger))
{
    setObjectName(kObjectName);
}

EngineServices *EngineServices::install(QQmlEngine &engine, std::unique_ptr<EngineServices> services)
{
    // The earlier object goes first, so that a lookup by name has just one match. On a first
    // install this deletes null, which does nothing.
    delete of(&engine);
    services->setParent(&engine);
    return services.release();
}

EngineServices *EngineServices::of(const QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    return engine->findChild<EngineServices *>(kObjectName, Qt::FindDirectChildrenOnly);
}

EngineServices *EngineServices::forObject(const QObject *object)
{
    // qmlEngine gives null for an object that QML did not create, and of passes that on as null.
    return of(qmlEngine(object));
}

}  // namespace dorvo::shell

#include "dorvo/shell/desktop/moc_engine_services.cpp"
