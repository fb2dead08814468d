#pragma once

#include "dorvo/shell/startup/first_frame.h"

#include <dorvo/shell/preferences_cache.h>
#include <dorvo/shell/preferences_store.h>
#include <dorvo/shell/services/analytics_client.h>
#include <dorvo/shell/services/crash_reporting_client.h>

#include <QCoroTask>

#include <memory>

namespace dorvo::shell {

/// What the start-up asks of the platform, one call per step. The entry point gives the engine's
/// (EngineStartupHost); tests give fakes and look at the calls.
class StartupHost {
public:
    virtual ~StartupHost() = default;
    /// The UI binding: the view whose first frame the start-up holds back.
    virtual std::shared_ptr<FrameBinding> uiBinding() = 0;
    /// Prepares the window manager.
    virtual QCoro::Task<void> initializeWindowManager() = 0;
    /// Installs the toolkit and the platform error hooks.
    virtual void installErrorHooks() = 0;
    /// The platform's preferences store.
    virtual std::shared_ptr<PreferencesStore> preferencesStore() = 0;
    /// Makes the loaded cache the process's preferences cache.
    virtual void installPreferencesCache(std::shared_ptr<PreferencesCache> cache) = 0;
    /// Starts crash reporting; whether it runs now (an empty DSN leaves it off).
    virtual QCoro::Task<bool> startCrashReporting(CrashReportingOptions options) = 0;
    /// Sets up the analytics client (feature flags only).
    virtual QCoro::Task<void> startAnalytics(AnalyticsConfig config) = 0;
    /// Initialises the animation runtime.
    virtual QCoro::Task<void> initializeAnimationRuntime() = 0;
    /// Runs the view tree: the app-wide state container and, inside it, the start-up gate with
    /// the root view.
    virtual void runViewTree() = 0;
};

/// The start-up body, in order: hold the first frame, await the window manager, install the
/// error hooks, await the preferences cache, decide once whether the deployment is on premise,
/// start crash reporting and analytics (built-in deployment only) and the animation runtime
/// together and await them, then run the view tree. A failure of one of those three services is
/// logged and the client starts without it; a failure of any other step ends the start-up
/// (the caller reports it).
QCoro::Task<void> appStartup(std::shared_ptr<StartupHost> host);

/// Starts appStartup without waiting for it; an error that ends it reaches onUncaughtZoneError.
void runAppStartup(std::shared_ptr<StartupHost> host);

}  // namespace dorvo::shell
