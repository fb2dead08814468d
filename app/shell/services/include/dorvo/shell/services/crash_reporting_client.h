#pragma once

#include <dorvo/engine/binary_messenger.h>

#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QPointer>
#include <QString>

#include <optional>

namespace dorvo::shell {

/// The options crash reporting is started with. Tracing, profiling and thread capture are not
/// part of the native client, so only the options it uses cross the channel.
struct CrashReportingOptions {
    QString dsn;
    QString release;
    QString environment;
};

/// The options of the client's crash reporting for `dsn` (environment "prod").
CrashReportingOptions configureCrashReporting(const QString &dsn, const QString &release = {});

/// A failed HTTP request as a crash report may carry it: no body, no query string, no credentials.
struct CrashResponseContext {
    QString method;
    QString path;
    int statusCode = 0;
    QMap<QString, QString> headers;
    qint64 bodySize = 0;
};

/// One crash-reporting event.
struct CrashReportEvent {
    QString message;
    QString level = QStringLiteral("error");  ///< debug, info, warning, error or fatal
    QString logger;
    QString exceptionType;
    QString exception;
    QString stackTrace;
    QDateTime timestamp;
    std::optional<CrashResponseContext> response;
};

/// One breadcrumb.
struct CrashBreadcrumb {
    QString message;
    QString category;
    QString type;
    QString level = QStringLiteral("info");
    QDateTime timestamp;
    QMap<QString, QString> data;
};

/// The user that crash reports are about.
struct CrashReportUser {
    QString id;
    QString email;
    QString name;
};

/// User feedback, optionally about one event.
struct CrashFeedback {
    QString message;
    QString email;
    QString name;
    QString associatedEventId;
};

/// App's end of crash reporting. Every operation does nothing while reporting is not started.
class CrashReportingClient {
public:
    virtual ~CrashReportingClient() = default;
    /// Starts reporting; whether it runs now (an empty or invalid DSN leaves it off).
    virtual QCoro::Task<bool> start(CrashReportingOptions options) = 0;
    /// Stops reporting and forgets the scope.
    virtual QCoro::Task<void> close() = 0;
    /// Sends an event; its id, or empty when reporting is off.
    virtual QCoro::Task<QString> captureEvent(CrashReportEvent event) = 0;
    /// Adds a breadcrumb to the scope.
    virtual QCoro::Task<void> addBreadcrumb(CrashBreadcrumb breadcrumb) = 0;
    /// Sets the scope's user; none clears it.
    virtual QCoro::Task<void> setUser(std::optional<CrashReportUser> user) = 0;
    /// Sends user feedback; its id, or empty when reporting is off.
    virtual QCoro::Task<QString> captureFeedback(CrashFeedback feedback) = 0;
    /// Records a move between two app locations (the router's navigation observer).
    virtual QCoro::Task<void> addNavigationBreadcrumb(QString from, QString to, QString action) = 0;
};

/// Crash reporting over the CrashReportingPlugin's channel "ai.dorvo/crash_reporting".
class ChannelCrashReportingClient final : public CrashReportingClient {
public:
    /// A client talking over `messenger` (App's end of the engine's channels).
    explicit ChannelCrashReportingClient(engine::BinaryMessenger *messenger);

    QCoro::Task<bool> start(CrashReportingOptions options) override;
    QCoro::Task<void> close() override;
    QCoro::Task<QString> captureEvent(CrashReportEvent event) override;
    QCoro::Task<void> addBreadcrumb(CrashBreadcrumb breadcrumb) override;
    QCoro::Task<void> setUser(std::optional<CrashReportUser> user) override;
    QCoro::Task<QString> captureFeedback(CrashFeedback feedback) override;
    QCoro::Task<void> addNavigationBreadcrumb(QString from, QString to, QString action) override;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace dorvo::shell
