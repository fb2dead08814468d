/*
 * Builds one LogRecord per log call and delivers it on the calling thread before the call returns.
 * The level methods only supply their level and end in log(), which checks the arguments, redacts
 * the text and calls the listeners, then the printer. The mutex covers the listener list and the
 * id counter, not the delivery itself. appLogger() connects crash reporting before the first
 * record is made, so that record passes through it too.
 */
#include "dorvo/shell/app_logger.h"

#include "dorvo/shell/crash_reporting.h"
#include "dorvo/shell/log_redaction.h"

#include <QStringList>

#include <cstdio>

#ifndef DORVO_PRINT_LOGS
// A build that leaves the macro undefined does not print.
#define DORVO_PRINT_LOGS 0
#endif

namespace dorvo::shell {

namespace {

constexpr int kLineLength = 120;

}  // namespace

bool AppLogger::printsByDefault()
{
    return DORVO_PRINT_LOGS != 0;
}

AppLogger::AppLogger(bool printing, Output output) : m_printing(printing), m_output(std::move(output))
{
    // Calling an empty std::function throws std::bad_function_call, so an empty output is replaced
    // here and log() can call it unchecked.
    if (!m_output) {
        m_output = [](const QString &lines) {
            std::fputs(lines.toLocal8Bit().constData(), stderr);
            std::fflush(stderr);
        };
    }
}

int AppLogger::addListener(Listener listener)
{
    std::lock_guard lock(m_mutex);
    // Ids start at 1 and are not reused after a removal, so an old id cannot remove a listener
    // added later.
    const int id = m_nextId++;
    m_listeners.push_back({id, std::move(listener)});
    return id;
}

void AppLogger::removeListener(int id)
{
    std::lock_guard lock(m_mutex);
    // An unknown id matches no entry and changes nothing.
    std::erase_if(m_listeners, [id](const Entry &entry) { return entry.id == id; });
}

void AppLogger::log(LogLevel level, const QString &message, std::optional<LogError> error,
                    std::optional<StackTrace> stackTrace)
{
    // The three checks come before the record is built, so a refused call reaches neither a
    // listener nor the output.
    if (level == LogLevel::All)
        throw LoggerMisuseError("a log record cannot have the level \"all\"");
    if (level == LogLevel::Off)
        throw LoggerMisuseError("a log record cannot have the level \"off\"");
    if (error && error->isStackTrace())
        throw LoggerMisuseError("a stack trace was passed as the error object of a log record");

    LogRecord record;
    record.level = level;
    // The message and the stack trace are redacted here; the error is moved in unchanged because
    // LogError redacts its text when it is constructed.
    record.message = redactForLog(message);
    record.error = std::move(error);
    if (stackTrace)
        record.stackTrace = StackTrace{redactForLog(stackTrace->text)};
    record.time = QDateTime::currentDateTimeUtc();

    // The listeners are called from a copy, with the mutex released: a listener may then log, add
    // or remove listeners without deadlocking on the non-recursive mutex. One removed during the
    // loop still receives this record.
    std::vector<Entry> listeners;
    {
        std::lock_guard lock(m_mutex);
        listeners = m_listeners;
    }
    for (const Entry &entry : listeners) {
        try {
            entry.listener(record);
        } catch (...) {
            // A failing listener must not take the caller or the other listeners down with it.
        }
    }
    if (m_printing)
        m_output(format(record));
}

void AppLogger::trace(const QString &message, std::optional<LogError> error, std::optional<StackTrace> stackTrace)
{
    log(LogLevel::Trace, message, std::move(error), std::move(stackTrace));
}

void AppLogger::debug(const QString &message, std::optional<LogError> error, std::optional<StackTrace> stackTrace)
{
    log(LogLevel::Debug, message, std::move(error), std::move(stackTrace));
}

void AppLogger::info(const QString &message, std::optional<LogError> error, std::optional<StackTrace> stackTrace)
{
    log(LogLevel::Info, message, std::move(error), std::move(stackTrace));
}

void AppLogger::warning(const QString &message, std::optional<LogError> error, std::optional<StackTrace> stackTrace)
{
    log(LogLevel::Warning, message, std::move(error), std::move(stackTrace));
}

void AppLogger::error(const QString &message, std::optional<LogError> error, std::optional<StackTrace> stackTrace)
{
    log(LogLevel::Error, message, std::move(error), std::move(stackTrace));
}

void AppLogger::fatal(const QString &message, std::optional<LogError> error, std::optional<StackTrace> stackTrace)
{
    log(LogLevel::Fatal, message, std::move(error), std::move(stackTrace));
}

QString AppLogger::format(const LogRecord &record)
{
    const QString rule(kLineLength, QChar(u'─'));
    QStringList lines;
    lines << rule;
    lines << QStringLiteral("│ %1 %2").arg(levelName(record.level).toUpper(),
                                          record.time.toString(QStringLiteral("HH:mm:ss.zzz")));
    // Each line of a multi-line message gets its own border: "a\nb" prints as "│ a" and "│ b".
    for (const QString &line : record.message.split(QLatin1Char('\n')))
        lines << QStringLiteral("│ ") + line;
    if (record.error)
        lines << QStringLiteral("│ error: ") + record.error->toString();
    if (record.stackTrace) {
        for (const QString &line : record.stackTrace->text.split(QLatin1Char('\n')))
            lines << QStringLiteral("│ ") + line;
    }
    lines << rule;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

AppLogger &appLogger()
{
    // The static's initialisation runs once even when several threads arrive together. The logger
    // is never deleted, so destructors of other static objects can still log at exit.
    static AppLogger *logger = [] {
        auto *created = new AppLogger();
        created->addListener([](const LogRecord &record) { forwardLogToCrashReporting(record); });
        created->info(QStringLiteral("Logger initialized"));
        return created;
    }();
    return *logger;
}

}  // namespace dorvo::shell
