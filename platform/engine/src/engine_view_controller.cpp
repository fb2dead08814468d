#include <dorvo/engine/engine_view_controller.h>

#include <dorvo/engine/binary_messenger.h>

#include "engine_logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QVBoxLayout>

#include <exception>

namespace dorvo::engine {

EngineViewController::EngineViewController(QWidget *parent)
    : QWidget(parent),
      m_engine(std::make_unique<QQmlEngine>()),
      m_appMessenger(std::make_unique<BinaryMessenger>()),
      m_platformMessenger(std::make_unique<BinaryMessenger>()),
      m_registry(std::make_unique<EnginePluginRegistry>(m_platformMessenger.get(), this))
{
    BinaryMessenger::link(*m_appMessenger, *m_platformMessenger);

    m_view = new QQuickWidget(m_engine.get(), this);
    m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
}

EngineViewController::~EngineViewController()
{
    // The view deletes App's root item, whose bindings still reach into the engine and plugins,
    // so it goes before them rather than with the other child widgets after this destructor.
    delete m_view.data();
    m_registry.reset();
}

QQmlEngine *EngineViewController::qmlEngine()
{
    return m_engine.get();
}

BinaryMessenger *EngineViewController::messenger()
{
    return m_appMessenger.get();
}

BinaryMessenger *EngineViewController::platformMessenger() const
{
    return m_platformMessenger.get();
}

void EngineViewController::setRootItem(QQuickItem *item)
{
    if (!item || !m_view)
        return;
    QQuickItem *previous = m_view->rootObject();
    if (previous == item)
        return;
    m_view->setContent(QUrl(), nullptr, item);
    if (previous)
        previous->deleteLater();
}

QQuickItem *EngineViewController::rootItem() const
{
    return m_view ? m_view->rootObject() : nullptr;
}

PluginRegistrar *EngineViewController::registrarForPlugin(const QString &key)
{
    return m_registry->registrarForPlugin(key);
}

const EnginePluginRegistry &EngineViewController::pluginRegistry() const
{
    return *m_registry;
}

QString EngineViewController::appLibraryPath()
{
    const QString overridden = qEnvironmentVariable(kAppLibraryVariable);
    if (!overridden.isEmpty())
        return overridden;
    // QLibrary adds the platform's prefix and suffix (libdorvo_app.so, libdorvo_app.dylib).
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/dorvo_app"));
}

bool EngineViewController::runApp()
{
    if (m_appStarted) {
        qCWarning(lcEngine) << "App is already running in this engine";
        return false;
    }
    // Never unloaded: App's code backs QML objects until the process ends.
    QLibrary library(appLibraryPath());
    if (!library.load()) {
        qCCritical(lcEngine) << "App's library failed to load:" << library.errorString();
        return false;
    }
    const auto entry = reinterpret_cast<DorvoAppEntry>(library.resolve(kDorvoAppEntrySymbol));
    if (!entry) {
        qCCritical(lcEngine) << "App's library has no entry point" << kDorvoAppEntrySymbol << ":"
                             << library.errorString();
        return false;
    }
    m_appStarted = true;
    QMetaObject::invokeMethod(this, [this, entry] { callAppEntry(entry); }, Qt::QueuedConnection);
    return true;
}

void EngineViewController::callAppEntry(DorvoAppEntry entry)
{
    int status = -1;
    try {
        status = entry(this);
    } catch (const std::exception &error) {
        qCCritical(lcEngine) << "App's entry point threw:" << error.what();
    } catch (...) {
        qCCritical(lcEngine) << "App's entry point threw";
    }
    if (status != 0)
        qCCritical(lcEngine) << "App's entry point failed with status" << status;
    emit appEntryFinished(status);
}

}  // namespace dorvo::engine
