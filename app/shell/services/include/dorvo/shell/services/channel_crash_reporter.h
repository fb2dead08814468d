#pragma once

#include "dorvo/shell/services/crash_reporting_client.h"

#include <dorvo/shell/crash_reporting.h>

#include <QCoroTask>

#include <memory>

namespace dorvo::shell {

/// The logger's crash reporter over the crash-reporting plugin: what `forwardLogToCrashReporting`
/// hands it goes to the plugin, which uploads it to the DSN's host. It counts as running only
/// after `start` reported that reporting runs, so the logger sends nothing before.
class ChannelCrashReporter final : public CrashReporter {
public:
    explicit ChannelCrashReporter(std::shared_ptr<CrashReportingClient> client);

    /// Starts reporting with `options`; whether it runs (an empty DSN leaves it off).
    QCoro::Task<bool> start(CrashReportingOptions options);
    /// Stops reporting.
    QCoro::Task<void> close();

    bool isRunning() const override { return m_running; }
    void captureEvent(const CrashEvent &event) override;
    void addBreadcrumb(const Breadcrumb &breadcrumb) override;
    void setUser(const CrashUser &user) override;
    /// Stops reporting without waiting for the plugin.
    void shutDown() override;
    QCoro::Task<void> captureUserFeedback(UserFeedback feedback) override;

    /// The plugin's form of a logger event.
    static CrashReportEvent toReportEvent(const CrashEvent &event);
    /// The plugin's form of a logger breadcrumb.
    static CrashBreadcrumb toReportBreadcrumb(const Breadcrumb &breadcrumb);

private:
    std::shared_ptr<CrashReportingClient> m_client;
    bool m_running = false;
};

}  // namespace dorvo::shell
