#pragma once

#include "../session/session_fakes.h"

#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/startup/app_startup.h>
#include <dorvo/shell/startup/text_scale.h>

#include <QCoreApplication>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace dorvo::shell::fakes {

/// A UI binding that counts its deferrals and allowances; `onAllow` looks at the world at the
/// moment the first frame is let through.
class FakeFrameBinding final : public FrameBinding {
public:
    void deferFirstFrame() override { ++defers; }
    void allowFirstFrame() override
    {
        ++allows;
        if (onAllow)
            onAllow();
    }
    /// True while a deferral is not allowed yet.
    bool held() const { return defers > allows; }

    int defers = 0;
    int allows = 0;
    std::function<void()> onAllow;
};

/// The start-up's platform as a test sets it: every call is recorded in order ("hold" for the
/// binding's first deferral), the three start-up services can be held at their gates or fail.
class FakeStartupHost final : public StartupHost {
public:
    explicit FakeStartupHost(PreferenceMap stored = {})
        : binding(std::make_shared<FakeFrameBinding>()), store(std::make_shared<MemoryPreferencesStore>(std::move(stored)))
    {
    }

    std::shared_ptr<FrameBinding> uiBinding() override
    {
        calls << QStringLiteral("uiBinding");
        return binding;
    }
    QCoro::Task<void> initializeWindowManager() override
    {
        calls << QStringLiteral("windowManager");
        co_return;
    }
    void installErrorHooks() override { calls << QStringLiteral("errorHooks"); }
    std::shared_ptr<PreferencesStore> preferencesStore() override
    {
        calls << QStringLiteral("preferencesStore");
        return store;
    }
    void installPreferencesCache(std::shared_ptr<PreferencesCache> cache) override
    {
        calls << QStringLiteral("preferencesCache");
        installedCache = std::move(cache);
    }
    QCoro::Task<bool> startCrashReporting(CrashReportingOptions options) override
    {
        calls << QStringLiteral("crashReporting");
        crashOptions = options;
        co_await crashGate.pass();
        if (crashError)
            std::rethrow_exception(crashError);
        co_return !options.dsn.isEmpty();
    }
    QCoro::Task<void> startAnalytics(AnalyticsConfig config) override
    {
        calls << QStringLiteral("analytics");
        analyticsConfig = config;
        co_await analyticsGate.pass();
        if (analyticsError)
            std::rethrow_exception(analyticsError);
    }
    QCoro::Task<void> initializeAnimationRuntime() override
    {
        calls << QStringLiteral("animationRuntime");
        co_await animationGate.pass();
        if (animationError)
            std::rethrow_exception(animationError);
    }
    void runViewTree() override { calls << QStringLiteral("viewTree"); }

    QStringList calls;
    std::shared_ptr<FakeFrameBinding> binding;
    std::shared_ptr<MemoryPreferencesStore> store;
    std::shared_ptr<PreferencesCache> installedCache;
    std::optional<CrashReportingOptions> crashOptions;
    std::optional<AnalyticsConfig> analyticsConfig;
    Gate crashGate;
    Gate analyticsGate;
    Gate animationGate;
    std::exception_ptr crashError;
    std::exception_ptr analyticsError;
    std::exception_ptr animationError;
};

/// The stored server values of an on-premise deployment.
inline PreferenceMap onPremisePreferences()
{
    return {{QStringLiteral("apiBaseUrl"), QStringLiteral("https://api.company.example/v1")},
            {QStringLiteral("authIssuer"), QStringLiteral("https://auth.company.example")},
            {QStringLiteral("authClientId"), QStringLiteral("company-client")}};
}

/// Platform information whose answers the test holds and releases: the package information
/// (and with it the user agent) waits at `packageGate`, the first connectivity check at
/// `connectivityGate`.
class HeldPlatformInfo final : public PlatformInfo {
public:
    QCoro::Task<ConnectionKinds> checkConnectivity() override
    {
        co_await connectivityGate.pass();
        co_return ConnectionKinds{ConnectionKind::Wifi};
    }
    std::shared_ptr<void> watchConnectivity(std::function<void(ConnectionKinds)>,
                                            std::function<void(std::exception_ptr)>) override
    {
        return std::make_shared<int>(0);
    }
    QCoro::Task<api::PackageInfo> packageInfo() override
    {
        co_await packageGate.pass();
        if (packageFails)
            throw std::runtime_error("no package information");
        co_return api::PackageInfo{QStringLiteral("1.4.0"), QStringLiteral("57")};
    }
    QCoro::Task<DeviceInfo> deviceInfo() override { co_return DeviceInfo{QStringLiteral("linux"), std::nullopt}; }

    Gate packageGate;
    Gate connectivityGate;
    bool packageFails = false;
};

/// A desktop text scale the test sets.
class FixedTextScale final : public TextScaleSource {
public:
    explicit FixedTextScale(double scale) : m_scale(scale) {}
    double systemTextScale() const override { return m_scale; }
    void set(double scale)
    {
        m_scale = scale;
        emit changed();
    }

private:
    double m_scale;
};

/// What the application logger receives while it lives.
class LogCapture {
public:
    LogCapture() : m_id(appLogger().addListener([this](const LogRecord &record) { records.push_back(record); })) {}
    ~LogCapture() { appLogger().removeListener(m_id); }

    /// The records with this message.
    std::vector<LogRecord> withMessage(const QString &message) const
    {
        std::vector<LogRecord> found;
        for (const LogRecord &record : records) {
            if (record.message == message)
                found.push_back(record);
        }
        return found;
    }
    /// Every message, in order.
    QStringList messages() const
    {
        QStringList all;
        for (const LogRecord &record : records)
            all << record.message;
        return all;
    }

    std::vector<LogRecord> records;

private:
    int m_id;
};

/// Lets queued calls and the container's rebuilds run.
inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

}  // namespace dorvo::shell::fakes
