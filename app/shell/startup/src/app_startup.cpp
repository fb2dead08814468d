#include "dorvo/shell/startup/app_startup.h"

#include "dorvo/shell/startup/error_hooks.h"

#include <dorvo/shell/app_constants.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_settings.h>

#include <exception>

namespace dorvo::shell {

namespace {

StackTrace traceOf(const char *function)
{
    return StackTrace{QStringLiteral("dorvo::shell::") + QLatin1String(function)};
}

// A service the client can do without: its failure is logged, and the start-up goes on, so the
// window never stays blank because of it. (Arguments by value: the task outlives the caller's
// full-expression.)
QCoro::Task<void> optionalService(QCoro::Task<void> service, QString failure, const char *function)
{
    try {
        co_await std::move(service);
    } catch (...) {
        appLogger().error(failure, LogError(std::current_exception()), traceOf(function));
    }
}

QCoro::Task<void> startCrashReportingWith(std::shared_ptr<StartupHost> host, CrashReportingOptions options)
{
    const bool running = co_await host->startCrashReporting(std::move(options));
    if (!running)
        appLogger().debug(QStringLiteral("Crash reporting is off: this build has no crash-reporting DSN"));
}

QCoro::Task<void> runGuarded(std::shared_ptr<StartupHost> host)
{
    try {
        co_await appStartup(std::move(host));
    } catch (...) {
        onUncaughtZoneError(LogError(std::current_exception()), traceOf("appStartup"));
    }
}

}  // namespace

QCoro::Task<void> appStartup(std::shared_ptr<StartupHost> host)
{
    // 1. From here on the window shows nothing of App until the start-up gate opens.
    holdFirstFrame(host->uiBinding());
    // 2.
    co_await host->initializeWindowManager();
    // 3, 4. (The system overlay style of a phone's status bar has no counterpart on the desktop.)
    host->installErrorHooks();
    // 6, 7.
    std::shared_ptr<PreferencesCache> cache = co_await PreferencesCache::load(host->preferencesStore());
    host->installPreferencesCache(cache);
    const bool onPremise = AppSettings(cache).isOnPremise();

    // 8. Started together, in this order; each runs until its first wait before the next starts.
    const DeploymentConfig &builtIn = AppConstants::production();
    std::optional<QCoro::Task<void>> crashReporting;
    std::optional<QCoro::Task<void>> analytics;
    if (!onPremise) {
        crashReporting.emplace(optionalService(
            startCrashReportingWith(host, configureCrashReporting(builtIn.sentryDsn())),
            QStringLiteral("Crash reporting could not be started; the client runs without it"), "startCrashReporting"));
        analytics.emplace(optionalService(host->startAnalytics(analyticsConfigFrom(builtIn.postHogApiKey(),
                                                                                   builtIn.postHogHost())),
                                          QStringLiteral("Analytics could not be started; the client runs without it"),
                                          "startAnalytics"));
    }
    QCoro::Task<void> animationRuntime = optionalService(
        host->initializeAnimationRuntime(),
        QStringLiteral("The animation runtime could not be initialised; the client runs without it"),
        "initializeAnimationRuntime");

    // 9.
    if (crashReporting)
        co_await std::move(*crashReporting);
    if (analytics)
        co_await std::move(*analytics);
    co_await std::move(animationRuntime);

    host->runViewTree();
}

void runAppStartup(std::shared_ptr<StartupHost> host)
{
    // Runs on by itself; the coroutine's frame lives until it has finished.
    [[maybe_unused]] auto running = runGuarded(std::move(host));
}

}  // namespace dorvo::shell
