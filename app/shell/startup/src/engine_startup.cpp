#include "dorvo/shell/startup/engine_startup.h"

#include "dorvo/shell/startup/error_hooks.h"

#include <dorvo/rive/rive.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/crash_reporting.h>
#include <dorvo/shell/preferences_channel.h>
#include <dorvo/shell/routing/app_router.h>
#include <dorvo/shell/services/channel_crash_reporter.h>
#include <dorvo/state/container.h>

namespace dorvo::shell {

EngineFrameBinding::EngineFrameBinding(engine::EngineApi &api) : m_api(&api), m_view(dynamic_cast<QObject *>(&api)) {}

void EngineFrameBinding::deferFirstFrame()
{
    if (m_view)
        m_api->deferFirstFrame();
}

void EngineFrameBinding::allowFirstFrame()
{
    if (m_view)
        m_api->allowFirstFrame();
}

EngineStartupHost::EngineStartupHost(engine::EngineApi &api, QQuickItem *rootView)
    : m_binding(std::make_shared<EngineFrameBinding>(api)),
      m_messenger(api.messenger()),
      m_engine(api.qmlEngine()),
      m_rootView(rootView)
{
}

std::shared_ptr<FrameBinding> EngineStartupHost::uiBinding()
{
    return m_binding;
}

QCoro::Task<void> EngineStartupHost::initializeWindowManager()
{
    // The window is Runner's own Qt window, ready before App starts: nothing to prepare here.
    co_return;
}

void EngineStartupHost::installErrorHooks()
{
    installToolkitErrorHook();
    installPlatformErrorHook();
}

std::shared_ptr<PreferencesStore> EngineStartupHost::preferencesStore()
{
    return std::make_shared<ChannelPreferencesStore>(m_messenger);
}

void EngineStartupHost::installPreferencesCache(std::shared_ptr<PreferencesCache> cache)
{
    // App runs once per process; a second engine in the same process (as tests make) keeps
    // working with the first run's cache, which the process's providers already read.
    if (hasPreferencesCache()) {
        appLogger().warning(QStringLiteral("The preferences cache was loaded before in this process; keeping that one"));
        return;
    }
    setPreferencesCache(std::move(cache));
}

QCoro::Task<bool> EngineStartupHost::startCrashReporting(CrashReportingOptions options)
{
    auto reporter = std::make_shared<ChannelCrashReporter>(std::make_shared<ChannelCrashReportingClient>(m_messenger));
    const bool running = co_await reporter->start(std::move(options));
    // Only a running reporter becomes the process's: the logger, the API client's failed-request
    // reporter and the crash-reporting user all find it there once the view tree runs.
    if (running)
        setAppCrashReporter(reporter);
    co_return running;
}

QCoro::Task<void> EngineStartupHost::startAnalytics(AnalyticsConfig config)
{
    ChannelAnalyticsClient analytics(m_messenger);
    co_await analytics.setup(std::move(config));
}

QCoro::Task<void> EngineStartupHost::initializeAnimationRuntime()
{
    co_await rive::initialize();
}

void EngineStartupHost::runViewTree()
{
    if (!m_engine || !m_rootView) {
        appLogger().error(QStringLiteral("The view tree has no engine to run in"));
        return;
    }
    // The app-wide state container lives as long as the engine whose views use it.
    auto *container = new state::Container({}, m_engine);
    state::Container::setForEngine(*m_engine, container);
    installAppRouter();
    QMetaObject::invokeMethod(m_rootView, "runViewTree");
}

}  // namespace dorvo::shell
