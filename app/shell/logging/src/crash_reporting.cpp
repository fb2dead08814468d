/*
 * Routes log records to the process's crash reporter and owns the pointer to it. A record's
 * numeric level decides between an event, a breadcrumb and nothing. The pointer is read and
 * replaced under one mutex, and callers receive a shared_ptr, so a reporter in use outlives its
 * replacement. The reporter is looked up for each record, so one set after the logger was created
 * receives the records that follow.
 */
#include "dorvo/shell/crash_reporting.h"

#include <mutex>

namespace dorvo::shell {

namespace {

std::mutex reporterMutex;
std::shared_ptr<CrashReporter> processReporter;

}  // namespace

std::optional<CrashLevel> crashReportingLevelFor(LogLevel level)
{
    switch (level) {
    // All and Trace share Debug because the service has no lower level.
    case LogLevel::All:
    case LogLevel::Trace:
    case LogLevel::Debug:
        return CrashLevel::Debug;
    case LogLevel::Info:
        return CrashLevel::Info;
    case LogLevel::Warning:
        return CrashLevel::Warning;
    case LogLevel::Error:
        return CrashLevel::Error;
    case LogLevel::Fatal:
        return CrashLevel::Fatal;
    case LogLevel::Off:
        break;
    }
    return std::nullopt;
}

QString crashLevelName(CrashLevel level)
{
    switch (level) {
    case CrashLevel::Debug:
        return QStringLiteral("debug");
    case CrashLevel::Info:
        return QStringLiteral("info");
    case CrashLevel::Warning:
        return QStringLiteral("warning");
    case CrashLevel::Error:
        return QStringLiteral("error");
    // Fatal leaves the switch for the last return, which also gives every path a value.
    case CrashLevel::Fatal:
        break;
    }
    return QStringLiteral("fatal");
}

void forwardLogToCrashReporting(const LogRecord &record, CrashReporter *reporter)
{
    if (!reporter || !reporter->isRunning())
        return;
    const int value = levelValue(record.level);
    // The numeric values make these ranges: 5000 (Error) and 6000 (Fatal) become events, 2000 to
    // 4000 (Debug to Warning) breadcrumbs, and 1000 (Trace) passes both tests by.
    if (value >= levelValue(LogLevel::Error)) {
        CrashEvent event;
        event.message = record.message;
        // The fallback would apply only to Off, which has no crash level and which
        // AppLogger::log() refuses.
        event.level = crashReportingLevelFor(record.level).value_or(CrashLevel::Error);
        event.logger = QString::fromLatin1(kCrashLoggerName);
        event.throwable = record.error;
        event.timestamp = record.time;
        // Only an error built from an HttpError has a failed request; for others the event's
        // response stays empty.
        if (record.error && record.error->failedRequest())
            event.response = record.error->failedRequest();
        event.stackTrace = record.stackTrace;
        reporter->captureEvent(event);
    } else if (value >= levelValue(LogLevel::Debug)) {
        Breadcrumb breadcrumb;
        breadcrumb.message = record.message;
        breadcrumb.category = QStringLiteral("log");
        breadcrumb.type = QStringLiteral("debug");
        breadcrumb.timestamp = record.time;
        breadcrumb.level = crashReportingLevelFor(record.level).value_or(CrashLevel::Info);
        if (record.error)
            breadcrumb.data[QString::fromLatin1(kBreadcrumbErrorKey)] = record.error->toString();
        if (record.stackTrace)
            breadcrumb.data[QString::fromLatin1(kBreadcrumbStackTraceKey)] = record.stackTrace->text;
        reporter->addBreadcrumb(breadcrumb);
    }
    // Trace records go nowhere.
}

void forwardLogToCrashReporting(const LogRecord &record)
{
    // The temporary shared_ptr lives until the call returns, so the reporter cannot be destroyed
    // meanwhile if another thread replaces it.
    forwardLogToCrashReporting(record, appCrashReporter().get());
}

std::shared_ptr<CrashReporter> appCrashReporter()
{
    std::lock_guard lock(reporterMutex);
    return processReporter;
}

void setAppCrashReporter(std::shared_ptr<CrashReporter> reporter)
{
    std::lock_guard lock(reporterMutex);
    processReporter = std::move(reporter);
}

void closeAppCrashReporting()
{
    std::shared_ptr<CrashReporter> previous;
    {
        std::lock_guard lock(reporterMutex);
        // Emptying the pointer first means that records logged during shutDown() find no reporter.
        // The lock is released before shutDown(), which may therefore log without deadlocking on
        // it. A second close finds null and does nothing.
        previous = std::exchange(processReporter, nullptr);
    }
    if (previous)
        previous->shutDown();
}

}  // namespace dorvo::shell
