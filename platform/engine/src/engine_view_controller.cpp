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
      engine_(std::make_unique<QQmlEngine>()),
      appMessenger_(std::make_unique<BinaryMessenger>()),
      platformMessenger_(std::make_unique<BinaryMessenger>()),
      registry_(std::make_unique<EnginePluginRegistry>(platformMessenger_.get(), this))
{
    BinaryMessenger::link(*appMessenger_, *platformMessenger_);

    view_ = new QQuickWidget(engine_.get(), this);
    view_->setResizeMode(QQuickWidget::SizeRootObjectToView);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFocusProxy(view_);
}

EngineViewController::~EngineViewController()
{
    // The view deletes App's root item, whose bindings still reach into the engine and plugins,
    // so it goes before them rather than with the other child widgets after this destructor.
    delete view_.data();
    registry_.reset();
}

QQmlEngine *EngineViewController::qmlEngine()
{
    return engine_.get();
}

BinaryMessenger *EngineViewController::messenger()
{
    return appMessenger_.get();
}

BinaryMessenger *EngineViewController::platformMessenger() const
{
    return platformMessenger_.get();
}

void EngineViewController::setRootItem(QQuickItem *item)
{
    if (!item || !view_)
        return;
    QQuickItem *previous = view_->rootObject();
    if (previous == item)
        return;
    view_->setContent(QUrl(), nullptr, item);
    if (previous)
        previous->deleteLater();
}

QQuickItem *EngineViewController::rootItem() const
{
    return view_ ? view_->rootObject() : nullptr;
}

PluginRegistrar *EngineViewController::registrarForPlugin(const QString &key)
{
    return registry_->registrarForPlugin(key);
}

const EnginePluginRegistry &EngineViewController::pluginRegistry() const
{
    return *registry_;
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
    if (appStarted_) {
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
    appStarted_ = true;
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
