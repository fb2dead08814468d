#include "dorvo/shell/startup/startup_gate.h"

#include "dorvo/shell/startup/first_frame.h"

#include <dorvo/knowledge/supported_file_types.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/shell/desktop/engine_services.h>
#include <dorvo/shell/desktop/menu_bar.h>
#include <dorvo/shell/downloads/downloads.h>
#include <dorvo/shell/remote_config.h>
#include <dorvo/shell/session/auth_notifier.h>
#include <dorvo/shell/session/current_user_details.h>

#include <QQmlEngine>
#include <QTimer>

#include <exception>
#include <stdexcept>

namespace dorvo::shell {

namespace {

StackTrace traceOf(const char *function)
{
    return StackTrace{QStringLiteral("dorvo::shell::") + QLatin1String(function)};
}

// A provider that failed (even while being built) is no longer loading.
template <typename P>
bool isLoading(state::Container &container, const P &provider)
{
    try {
        return container.read(provider).isLoading();
    } catch (...) {
        return false;
    }
}

}  // namespace

QCoro::Task<void> runCriticalStartup(QPointer<state::Container> container)
{
    try {
        if (!container)
            co_return;
        co_await container->read(configProvider)->loadRemoteConfig();
        if (!container)
            co_return;
        co_await container->read(authProvider)->initialized();
        if (!container)
            co_return;
        appLogger().info(QStringLiteral("Skipping version check: Platform is not iOS or Android."));
    } catch (...) {
        appLogger().error(QStringLiteral("Critical startup failed"), LogError(std::current_exception()),
                          traceOf("runCriticalStartup"));
    }
}

QCoro::Task<void> runNonBlockingStartup(QPointer<state::Container> container, std::shared_ptr<AutoUpdaterClient> updater)
{
    try {
        if (!container)
            co_return;
        co_await container->read(configProvider)->reloadRemoteConfig();
        if (!container)
            co_return;
        if (!updater)
            throw std::logic_error("the auto updater is not available");
        co_await startBackgroundUpdateChecks(updater);
        if (!container)
            co_return;
        // Both live for the whole run once read: the downloads restore their tasks, and the
        // supported file types load without anyone waiting here.
        container->read(downloadsProvider);
        container->read(knowledge::supportedFileTypesProvider);
    } catch (...) {
        appLogger().error(QStringLiteral("Non-blocking startup tasks failed"), LogError(std::current_exception()),
                          traceOf("runNonBlockingStartup"));
    }
}

StartupGateState::StartupGateState(QObject *parent) : QObject(parent) {}

StartupGateState::~StartupGateState() = default;

void StartupGateState::setContainer(state::Container *container)
{
    if (m_container == container)
        return;
    if (m_started) {
        appLogger().warning(QStringLiteral("The start-up gate keeps the container it started with"));
        return;
    }
    m_container = container;
    emit containerChanged();
    if (m_complete)
        start();
}

void StartupGateState::componentComplete()
{
    m_complete = true;
    if (!m_container)
        m_container = state::Container::forEngine(qmlEngine(this));
    start();
}

void StartupGateState::start()
{
    if (m_started || !m_container)
        return;
    m_started = true;
    state::Container &container = *m_container;
    const auto watch = [this](auto &&subscribe, const char *name) {
        try {
            m_watches.push_back(subscribe());
        } catch (...) {
            // A provider that fails to build counts as done; the gate must not stay shut for it.
            appLogger().warning(QStringLiteral("The start-up gate could not watch %1").arg(QLatin1String(name)),
                                LogError(std::current_exception()));
        }
    };
    // Watching the two starts them; each change may end the wait.
    watch([&] { return container.listen(userAgentProvider, [this](const auto &) { checkDependencies(); }); },
          "userAgentProvider");
    watch([&] { return container.listen(connectivityProvider, [this](const auto &) { checkDependencies(); }); },
          "connectivityProvider");
    // Kept for the run: the crash-reporting user follows the signed-in user, and the downloads
    // service restores the downloads of the last run.
    watch([&] { return container.hold(sentryAuthProvider); }, "sentryAuthProvider");
    watch([&] { return container.hold(downloadsProvider); }, "downloadsProvider");

    EngineServices *services = EngineServices::forObject(this);
    std::shared_ptr<AutoUpdaterClient> updater = services ? services->autoUpdater() : nullptr;
    // After this first build, as an effect would run.
    QTimer::singleShot(0, this, [self = QPointer<StartupGateState>(this), container = m_container, updater] {
        [[maybe_unused]] auto running = runGroups(self, container, updater);
    });
    checkDependencies();
}

QCoro::Task<void> StartupGateState::runGroups(QPointer<StartupGateState> gate, QPointer<state::Container> container,
                                              std::shared_ptr<AutoUpdaterClient> updater)
{
    co_await runCriticalStartup(container);
    if (!gate)
        co_return;
    // Started, never awaited: the app does not wait for the background group.
    [[maybe_unused]] auto background = runNonBlockingStartup(container, std::move(updater));
    if (gate)
        gate->finishCritical();
}

void StartupGateState::checkDependencies()
{
    if (m_dependenciesReady || !m_container)
        return;
    const bool loading = isLoading(*m_container, userAgentProvider) || isLoading(*m_container, connectivityProvider);
    // Reading a provider may deliver its value and so call this again: the inner call decides.
    if (loading || m_dependenciesReady)
        return;
    m_dependenciesReady = true;
    emit dependenciesReadyChanged();
    openIfReady();
}

void StartupGateState::finishCritical()
{
    if (m_criticalDone)
        return;
    m_criticalDone = true;
    emit criticalDoneChanged();
    openIfReady();
}

void StartupGateState::openIfReady()
{
    if (m_ready || !m_dependenciesReady || !m_criticalDone)
        return;
    m_ready = true;
    emit readyChanged();
}

void StartupGateState::appShown()
{
    if (!m_ready || m_appShown)
        return;
    m_appShown = true;
    releaseFirstFrame();
}

}  // namespace dorvo::shell

#include "dorvo/shell/startup/moc_startup_gate.cpp"
