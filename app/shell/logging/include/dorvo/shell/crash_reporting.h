#pragma once

#include "dorvo/shell/log_record.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace dorvo::shell {

/// The crash-reporting service's levels.
enum class CrashLevel { Debug, Info, Warning, Error, Fatal };

/// The crash-reporting level of a log level; none for Off.
std::optional<CrashLevel> crashReportingLevelFor(LogLevel level);
/// The level's name as the service spells it ("warning").
QString crashLevelName(CrashLevel level);

/// The logger name that crash events carry.
inline constexpr const char *kCrashLoggerName = "dorvo.appLogger";
/// The breadcrumb data key of the record's error.
inline constexpr const char *kBreadcrumbErrorKey = "error";
/// The breadcrumb data key of the record's stack trace.
inline constexpr const char *kBreadcrumbStackTraceKey = "stackTrace";

/// One crash-reporting event, made from an error or fatal record.
struct CrashEvent {
    QString message;
    CrashLevel level = CrashLevel::Error;
    QString logger;
    /// The record's error, in its safe form.
    std::optional<LogError> throwable;
    QDateTime timestamp;
    /// For the HTTP client's error: the failed request (without body; empty values without a response).
    std::optional<FailedRequest> response;
    std::optional<StackTrace> stackTrace;
};

/// One breadcrumb, made from a debug, info or warning record.
struct Breadcrumb {
    QString message;
    QString category;
    QString type;
    QDateTime timestamp;
    CrashLevel level = CrashLevel::Info;
    /// The record's error and stack trace under their two keys, each only when present.
    std::map<QString, QString> data;
};

/// The user that crash reports are attributed to.
struct CrashUser {
    QString id;
    QString email;
    QString name;
    friend bool operator==(const CrashUser &, const CrashUser &) = default;
};

/// What a user writes about a failure, and who wrote it.
struct UserFeedback {
    QString message;
    std::optional<QString> email;
    std::optional<QString> name;
    friend bool operator==(const UserFeedback &, const UserFeedback &) = default;
};

/// The crash-reporting client as the logger and the providers use it; the real one is a plugin
/// client, tests use a fake. When it is not running, callers send it nothing.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    /// Whether crash reporting has been started and not closed.
    virtual bool isRunning() const = 0;
    /// Sends an event.
    virtual void captureEvent(const CrashEvent &event) = 0;
    /// Adds a breadcrumb to the events that follow.
    virtual void addBreadcrumb(const Breadcrumb &breadcrumb) = 0;
    /// Sets the scope's user.
    virtual void setUser(const CrashUser &user) = 0;
    /// Stops reporting for good (started, not awaited); a reporter with nothing to stop does nothing.
    virtual void shutDown() {}
    /// Sends a user's feedback; throws when it could not be handed over.
    virtual QCoro::Task<void> captureUserFeedback(UserFeedback feedback) = 0;
};

/// Turns a record into an event (error, fatal), a breadcrumb (debug to warning) or nothing
/// (trace), and sends nothing when `reporter` is null or not running.
void forwardLogToCrashReporting(const LogRecord &record, CrashReporter *reporter);
/// The same with the process's crash reporter (appCrashReporter()).
void forwardLogToCrashReporting(const LogRecord &record);

/// The process's crash reporter, set by the start-up when it starts crash reporting; null before.
std::shared_ptr<CrashReporter> appCrashReporter();
/// Replaces the process's crash reporter (null: none).
void setAppCrashReporter(std::shared_ptr<CrashReporter> reporter);
/// Closes crash reporting for the rest of the run: the process's reporter is taken out (nothing
/// more reaches it) and then shut down.
void closeAppCrashReporting();

}  // namespace dorvo::shell
