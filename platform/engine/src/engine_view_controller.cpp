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
#include <QQuickWidget>
#include <QQuickWindow>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <exception>

// Off unless asked for (QT_LOGGING_RULES="dorvo.engine.frames.info=true"): start-up measurements
// read the moment of the first painted frame from it.
Q_LOGGING_CATEGORY(lcFrames, "dorvo.engine.frames", QtWarningMsg)

namespace dorvo::engine {

namespace {

// A scene that does not render again after its first frame is allowed is painted all the same
// after this long.
constexpr int kRevealFallbackMs = 250;

// The host's engine is the process's first: the runtime's settings go in before it.
std::unique_ptr<QQmlEngine> makeFirstEngine()
{
    keepScriptEnginesInterruptible();
    return std::make_unique<QQmlEngine>();
}

}  // namespace

EngineViewController::EngineViewController(QWidget *parent)
    : QWidget(parent),
      m_engine(makeFirstEngine()),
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
    m_view->installEventFilter(this);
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
    // A window that is not shown yet lays out only when it is shown; App's content lays out for
    // its real size from the start all the same, so nothing is laid out twice.
    if (!m_view->isVisible()) {
        if (QLayout *windowLayout = window()->layout())
            windowLayout->activate();
        if (QLayout *ownLayout = layout())
            ownLayout->activate();
    }
    m_view->setContent(QUrl(), nullptr, item);
    if (previous)
        previous->deleteLater();
}

void EngineViewController::deferFirstFrame()
{
    if (m_firstFramePresented || !m_view)
        return;
    ++m_frameDeferrals;
    // The scene still lays out for the real window size; only painting waits, so a window that is
    // shown meanwhile shows its plain background.
    m_view->setUpdatesEnabled(false);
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
    if (!m_view)
        return;
    const QPointer<EngineViewController> self(this);
    const auto reveal = [self] {
        if (!self || !self->m_view || self->m_frameDeferrals > 0 || self->m_view->updatesEnabled())
            return;
        self->m_view->setUpdatesEnabled(true);
        self->m_view->update();
    };
    QQuickWindow *scene = m_view->quickWindow();
    if (!scene || !m_view->isVisible()) {
        reveal();
        return;
    }
    // The view's last picture may be older than what App has just built: paint only after the
    // scene has rendered again, so no earlier state ever reaches the screen.
    connect(scene, &QQuickWindow::afterRendering, this, reveal,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    QTimer::singleShot(kRevealFallbackMs, this, reveal);
    scene->update();
}

bool EngineViewController::eventFilter(QObject *watched, QEvent *event)
{
    // App's first frame: the first picture of its content once nothing holds it back (an empty
    // view before App has set its content does not count).
    if (watched == m_view && event->type() == QEvent::Paint && !m_firstFramePresented && m_frameDeferrals == 0
        && m_view->updatesEnabled() && m_view->rootObject()) {
        m_firstFramePresented = true;
        const auto now = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch());
        qCInfo(lcFrames, "first frame at %.3f ms (monotonic clock)", now.count());
        QMetaObject::invokeMethod(this, &EngineViewController::firstFrameShown, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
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
