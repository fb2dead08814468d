#include <dorvo/engine/engine_view_controller.h>

#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/error_hook.h>
#include <dorvo/engine/script_runtime.h>

#include "engine_logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <exception>

// Off unless asked for (QT_LOGGING_RULES="dorvo.engine.frames.info=true"): start-up measurements
// read the moment of the first painted frame from it.
Q_LOGGING_CATEGORY(lcFrames, "dorvo.engine.frames", QtWarningMsg)

namespace dorvo::engine {

namespace {

// The host's engine is the process's first: the runtime's settings go in before it.
std::unique_ptr<QQmlEngine> makeFirstEngine()
{
    keepScriptEnginesInterruptible();
    return std::make_unique<QQmlEngine>();
}

}  // namespace

EngineViewController::EngineViewController(QQuickWindow *window, QObject *parent)
    : QObject(parent),
      m_engine(makeFirstEngine()),
      m_appMessenger(std::make_unique<BinaryMessenger>()),
      m_platformMessenger(std::make_unique<BinaryMessenger>()),
      m_ownWindow(window ? nullptr : std::make_unique<QQuickWindow>()),
      m_window(window ? window : m_ownWindow.get()),
      m_registry(std::make_unique<EnginePluginRegistry>(m_platformMessenger.get(), m_window.data()))
{
    BinaryMessenger::link(*m_appMessenger, *m_platformMessenger);

    // Asynchronous loaders and incubators advance with the window's frames, as in a QQuickView.
    if (!m_engine->incubationController())
        m_engine->setIncubationController(m_window->incubationController());

    // App's focus stays inside its own scope: what the window shows beside it (a menu strip)
    // takes focus only while it is in use and then hands it back.
    auto *area = new QQuickItem();
    area->setObjectName(QStringLiteral("engineContentArea"));
    area->setFlag(QQuickItem::ItemIsFocusScope);
    area->setParentItem(m_window->contentItem());
    area->setFocus(true);
    m_contentArea = area;
    // The window's own size, not its content item's: a window that is not shown yet has its
    // size already, and App lays out for it from the start.
    connect(m_window, &QWindow::widthChanged, this, &EngineViewController::layOutContent);
    connect(m_window, &QWindow::heightChanged, this, &EngineViewController::layOutContent);
    layOutContent();

    // Synchronizing runs on the render thread while this thread waits: what it reads is stable.
    connect(m_window, &QQuickWindow::afterSynchronizing, this, &EngineViewController::noteSynchronized,
            Qt::DirectConnection);
    connect(m_window, &QQuickWindow::frameSwapped, this, &EngineViewController::noteFrameSwapped);
}

EngineViewController::~EngineViewController()
{
    // App's root item's bindings still reach into the engine and plugins, so it goes before them;
    // a window of Runner's may go on without it.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    delete m_rootItem.data();
    delete m_contentArea.data();
    m_ownWindow.reset();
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

QQuickWindow *EngineViewController::window() const
{
    return m_window.data();
}

QQuickItem *EngineViewController::contentArea() const
{
    return m_contentArea.data();
}

void EngineViewController::setContentMargins(const QMarginsF &margins)
{
    m_margins = margins;
    layOutContent();
}

void EngineViewController::layOutContent()
{
    if (!m_window || !m_contentArea)
        return;
    const QSizeF size(std::max(0.0, m_window->width() - m_margins.left() - m_margins.right()),
                      std::max(0.0, m_window->height() - m_margins.top() - m_margins.bottom()));
    m_contentArea->setPosition(QPointF(m_margins.left(), m_margins.top()));
    m_contentArea->setSize(size);
    if (m_rootItem)
        m_rootItem->setSize(size);
}

void EngineViewController::setRootItem(QQuickItem *item)
{
    if (!item || !m_contentArea)
        return;
    QQuickItem *previous = m_rootItem.data();
    if (previous == item)
        return;
    item->setParent(m_contentArea);
    item->setParentItem(m_contentArea);
    m_rootItem = item;
    layOutContent();
    if (previous) {
        previous->setParentItem(nullptr);
        previous->deleteLater();
    }
}

void EngineViewController::deferFirstFrame()
{
    if (m_firstFramePresented || !m_contentArea)
        return;
    ++m_frameDeferrals;
    // The content still lays out for the real window size; only drawing waits, so a window that
    // is shown meanwhile shows its plain background.
    m_contentArea->setOpacity(0.0);
}

void EngineViewController::allowFirstFrame()
{
    if (m_frameDeferrals == 0)
        return;
    if (--m_frameDeferrals > 0)
        return;
    revealFirstFrame();
    markPresentable();
}

void EngineViewController::markPresentable()
{
    if (m_presentable || m_frameDeferrals > 0)
        return;
    m_presentable = true;
    emit becamePresentable();
}

void EngineViewController::revealFirstFrame()
{
    // The next frame is synchronized from the scene as it is now, so no earlier state of App
    // ever reaches the screen.
    if (m_contentArea && m_frameDeferrals == 0)
        m_contentArea->setOpacity(1.0);
}

void EngineViewController::noteSynchronized()
{
    if (!m_contentSynchronized.load())
        m_contentSynchronized.store(m_rootItem && m_frameDeferrals == 0);
}

void EngineViewController::noteFrameSwapped()
{
    // App's first frame: the first picture of its content once nothing holds it back (an empty
    // window before App has set its content does not count).
    if (m_firstFramePresented || !m_contentSynchronized.load())
        return;
    m_firstFramePresented = true;
    const auto now = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch());
    qCInfo(lcFrames, "first frame at %.3f ms (monotonic clock)", now.count());
    if (m_window) {
        disconnect(m_window, &QQuickWindow::afterSynchronizing, this, &EngineViewController::noteSynchronized);
        disconnect(m_window, &QQuickWindow::frameSwapped, this, &EngineViewController::noteFrameSwapped);
    }
    QMetaObject::invokeMethod(this, &EngineViewController::firstFrameShown, Qt::QueuedConnection);
}

QQuickItem *EngineViewController::rootItem() const
{
    return m_rootItem.data();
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
        if (!reportUncaughtError(std::current_exception(), QStringLiteral("App's entry point")))
            qCCritical(lcEngine) << "App's entry point threw:" << error.what();
    } catch (...) {
        if (!reportUncaughtError(std::current_exception(), QStringLiteral("App's entry point")))
            qCCritical(lcEngine) << "App's entry point threw";
    }
    if (status != 0)
        qCCritical(lcEngine) << "App's entry point failed with status" << status;
    emit appEntryFinished(status);
    // An App that holds nothing back, or failed, is shown as it is.
    if (status != 0 && m_frameDeferrals > 0) {
        m_frameDeferrals = 0;
        revealFirstFrame();
    }
    markPresentable();
}

}  // namespace dorvo::engine

#include "dorvo/engine/moc_engine_view_controller.cpp"
