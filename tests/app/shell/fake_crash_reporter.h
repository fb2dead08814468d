/*
 * Stands in for crash reporting in tests by storing what it is given, so that a test can run its
 * code and then look at what arrived and in which order.
 */
#pragma once

#include <dorvo/shell/crash_reporting.h>

#include <stdexcept>
#include <vector>

namespace dorvo::shell::fakes {

/// Records what reaches crash reporting; `running` says whether crash reporting was started.
class FakeCrashReporter final : public CrashReporter {
public:
    explicit FakeCrashReporter(bool running = true) : running(running) {}

    bool isRunning() const override { return running; }
    void captureEvent(const CrashEvent &event) override { events.push_back(event); }
    void addBreadcrumb(const Breadcrumb &breadcrumb) override { breadcrumbs.push_back(breadcrumb); }
    void setUser(const CrashUser &user) override { users.push_back(user); }
    // Only the flag and the counter change: the recording methods do not look at `running`, so
    // what arrives after a shutdown is still recorded.
    void shutDown() override
    {
        running = false;
        ++shutDowns;
    }
    QCoro::Task<void> captureUserFeedback(UserFeedback entry) override
    {
        // Thrown inside a coroutine, so the error reaches whoever awaits the task and not the
        // plain call; the entry is then not recorded.
        if (failFeedback)
            throw std::runtime_error("feedback not delivered");
        feedback.push_back(entry);
        co_return;
    }

    /// Whether anything at all was sent.
    bool empty() const { return events.empty() && breadcrumbs.empty() && users.empty(); }

    bool running;
    std::vector<CrashEvent> events;
    std::vector<Breadcrumb> breadcrumbs;
    std::vector<CrashUser> users;
    int shutDowns = 0;
    std::vector<UserFeedback> feedback;
    bool failFeedback = false;
};

}  // namespace dorvo::shell::fakes
