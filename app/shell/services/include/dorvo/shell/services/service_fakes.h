/*
 * In-memory versions of the crash reporting, analytics and auto-update clients, for tests of the
 * code that calls them. Their public fields work both ways: a test sets some to choose the answers
 * and reads others to see what was called. No method awaits anything, and QCoro tasks start
 * running at once, so a call is already recorded when it returns.
 */
#pragma once

#include <dorvo/shell/services/analytics_client.h>
#include <dorvo/shell/services/auto_updater_client.h>
#include <dorvo/shell/services/crash_reporting_client.h>

#include <QHash>
#include <QList>
#include <QStringList>

#include <stdexcept>

namespace dorvo::shell {

/// Crash reporting that keeps what it is given, for tests of its callers. Like the real client it
/// keeps nothing until started with a non-empty DSN.
class FakeCrashReportingClient final : public CrashReportingClient {
public:
    bool started = false;
    QList<CrashReportEvent> events;
    QList<CrashBreadcrumb> breadcrumbs;
    std::optional<CrashReportUser> user;
    QList<CrashFeedback> feedback;

    QCoro::Task<bool> start(CrashReportingOptions options) override
    {
        // Any non-empty DSN counts, with no check of its form. Starting again with an empty one
        // switches recording off.
        started = !options.dsn.isEmpty();
        co_return started;
    }
    QCoro::Task<void> close() override
    {
        // Only the flag changes; what was recorded stays readable after closing.
        started = false;
        co_return;
    }
    QCoro::Task<QString> captureEvent(CrashReportEvent event) override
    {
        if (!started)
            co_return QString();
        events.append(event);
        // The number is the list size after the append, so the first event gets "event-1" and the
        // second "event-2". Clearing `events` restarts the count.
        co_return QStringLiteral("event-%1").arg(events.size());
    }
    QCoro::Task<void> addBreadcrumb(CrashBreadcrumb breadcrumb) override
    {
        if (started)
            breadcrumbs.append(breadcrumb);
        co_return;
    }
    QCoro::Task<void> setUser(std::optional<CrashReportUser> newUser) override
    {
        // While started, an empty value clears the user. Before that, the call leaves `user` as it
        // was.
        if (started)
            user = newUser;
        co_return;
    }
    QCoro::Task<QString> captureFeedback(CrashFeedback entry) override
    {
        if (!started)
            co_return QString();
        feedback.append(entry);
        co_return QStringLiteral("feedback-%1").arg(feedback.size());
    }
    QCoro::Task<void> addNavigationBreadcrumb(QString from, QString to, QString action) override
    {
        // Filled by position: message and timestamp stay empty, and the action is stored under the
        // key "state".
        if (started)
            breadcrumbs.append({{}, QStringLiteral("navigation"), QStringLiteral("navigation"), QStringLiteral("info"),
                                {}, {{QStringLiteral("from"), from}, {QStringLiteral("to"), to},
                                     {QStringLiteral("state"), action}}});
        co_return;
    }
};

/// Feature flags from a table, for tests of their readers.
class FakeAnalyticsClient final : public AnalyticsClient {
public:
    // Empty until `setup` and again after `disable`.
    std::optional<AnalyticsConfig> config;
    QHash<QString, FeatureFlagResult> flags;  ///< what the server would answer
    int reloads = 0;
    int disables = 0;
    QStringList asked;                        ///< keys asked for, in order
    bool failReload = false;
    bool failLookup = false;

    QCoro::Task<void> setup(AnalyticsConfig newConfig) override
    {
        config = newConfig;
        co_return;
    }
    QCoro::Task<void> reloadFeatureFlags() override
    {
        // Counted before the possible throw, so failed attempts are included.
        ++reloads;
        // The exception is kept in the task and reaches the caller when it awaits.
        if (failReload)
            throw std::runtime_error("feature flags unavailable");
        co_return;
    }
    QCoro::Task<std::optional<FeatureFlagResult>> getFeatureFlagResult(QString key, bool) override
    {
        // Recorded first, so keys of failed or unanswered lookups appear as well.
        asked.append(key);
        if (failLookup)
            throw std::runtime_error("feature flag lookup failed");
        const auto it = flags.constFind(key);
        // A flag in the table is not enough: as with the real client, nothing is answered without
        // a set-up that has an API key.
        if (!config || config->apiKey.isEmpty() || it == flags.constEnd())
            co_return std::nullopt;
        co_return *it;
    }
    QCoro::Task<void> disable() override
    {
        ++disables;
        config.reset();
        co_return;
    }
};

/// An auto updater that records its calls and answers with `nextResult`.
class FakeAutoUpdaterClient final : public AutoUpdaterClient {
public:
    QStringList calls;  ///< "setFeedUrl <url>", "check background|foreground", "interval <seconds>"
    // Left untouched, it reports `Status::Disabled`. Each check returns a copy, so the same answer
    // repeats until a test changes it.
    UpdateCheckResult nextResult;

    QCoro::Task<void> setFeedUrl(QString url) override
    {
        calls.append(QStringLiteral("setFeedUrl ") + url);
        co_return;
    }
    // The default argument belongs to the base class: calls through `AutoUpdaterClient` may omit
    // it and get false, calls on this type must pass it.
    QCoro::Task<UpdateCheckResult> checkForUpdates(bool inBackground) override
    {
        calls.append(inBackground ? QStringLiteral("check background") : QStringLiteral("check foreground"));
        co_return nextResult;
    }
    QCoro::Task<void> setScheduledCheckInterval(int seconds) override
    {
        calls.append(QStringLiteral("interval %1").arg(seconds));
        co_return;
    }
};

}  // namespace dorvo::shell
