#include "dorvo/shell/startup/error_hooks.h"

#include <dorvo/engine/error_hook.h>
#include <dorvo/shell/app_logger.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace dorvo::shell {

namespace {

QtMessageHandler previousMessageHandler = nullptr;
std::terminate_handler previousTerminate = nullptr;
// Reporting a message may log again (the channel, the plugin); those messages are printed only.
thread_local bool insideToolkitHook = false;

StackTrace nativeStackTrace()
{
    void *frames[64];
    const int count = backtrace(frames, 64);
    const std::unique_ptr<char *, void (*)(void *)> symbols(backtrace_symbols(frames, count), &std::free);
    QString text;
    for (int i = 0; symbols && i < count; ++i)
        text += QStringLiteral("#%1 %2\n").arg(i).arg(QString::fromLocal8Bit(symbols.get()[i]));
    return StackTrace{text};
}

void onTerminate()
{
    // Once only: a failure while logging must end the process, not come back here.
    static bool entered = false;
    if (!entered) {
        entered = true;
        if (const std::exception_ptr error = std::current_exception()) {
            try {
                onUncaughtZoneError(LogError(error), nativeStackTrace());
            } catch (...) {
            }
        }
    }
    if (previousTerminate)
        previousTerminate();
    std::abort();
}

void reportToolkitEvent(const CrashEvent &event)
{
    const std::shared_ptr<CrashReporter> reporter = appCrashReporter();
    if (reporter && reporter->isRunning())
        reporter->captureEvent(event);
}

void toolkitMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The usual console output first, exactly as before the hook.
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
    if (insideToolkitHook)
        return;
    std::optional<CrashEvent> event = toolkitErrorEvent(type, context, message);
    if (!event)
        return;
    insideToolkitHook = true;
    QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        reportToolkitEvent(*event);
    } else if (application && type != QtFatalMsg) {
        // Crash reporting lives on the UI thread; a fatal message elsewhere ends the process
        // before a queued report could run, so it is only printed.
        QMetaObject::invokeMethod(application, [event = *event] {
            insideToolkitHook = true;
            reportToolkitEvent(event);
            insideToolkitHook = false;
        }, Qt::QueuedConnection);
    }
    insideToolkitHook = false;
}

}  // namespace

void onUncaughtZoneError(const LogError &error, const StackTrace &stackTrace)
{
    appLogger().fatal(QStringLiteral("Uncaught error"), error, stackTrace);
}

void installUncaughtErrorZone()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    previousTerminate = std::set_terminate(&onTerminate);
}

QtMessageHandler installToolkitErrorHook()
{
    const QtMessageHandler current = qInstallMessageHandler(&toolkitMessageHandler);
    // Installing twice must not make the hook call itself.
    if (current != &toolkitMessageHandler)
        previousMessageHandler = current;
    return previousMessageHandler;
}

std::optional<CrashEvent> toolkitErrorEvent(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return std::nullopt;
    CrashEvent event;
    event.message = message;
    event.level = type == QtFatalMsg ? CrashLevel::Fatal : CrashLevel::Error;
    event.logger = context.category ? QString::fromLatin1(context.category) : QStringLiteral("default");
    event.throwable = LogError(message);
    event.timestamp = QDateTime::currentDateTimeUtc();
    // A QML error carries its file and line; Qt's own messages do so only in debug builds.
    if (context.file) {
        QString where = QString::fromUtf8(context.file);
        if (context.line > 0)
            where += QLatin1Char(':') + QString::number(context.line);
        if (context.function)
            where += QStringLiteral(" (") + QString::fromUtf8(context.function) + QLatin1Char(')');
        event.stackTrace = StackTrace{where};
    }
    return event;
}

bool reportPlatformError(std::exception_ptr error, const QString &where, CrashReporter *reporter)
{
    if (!error || !reporter || !reporter->isRunning())
        return false;
    const LogError logged(error);
    CrashEvent event;
    event.message = logged.message();
    event.level = CrashLevel::Error;
    event.logger = QString::fromLatin1(kCrashLoggerName);
    event.throwable = logged;
    event.timestamp = QDateTime::currentDateTimeUtc();
    event.response = logged.failedRequest();
    event.stackTrace = StackTrace{where};
    reporter->captureEvent(event);
    return true;
}

void installPlatformErrorHook()
{
    engine::setUncaughtErrorHandler([](std::exception_ptr error, const QString &where) {
        return reportPlatformError(std::move(error), where, appCrashReporter().get());
    });
}

}  // namespace dorvo::shell
