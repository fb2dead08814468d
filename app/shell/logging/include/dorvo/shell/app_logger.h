#pragma once

#include "dorvo/shell/log_record.h"

#include <QString>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace dorvo::shell {

/// The application logger. Every record goes first to every listener (whatever the filter
/// decides), then to the filter, which lets it through to the console printer only when printing
/// is on. Printing is on in builds configured with DORVO_PRINT_LOGS (default: Debug builds only).
class AppLogger {
public:
    /// Receives every record, synchronously, in the order the listeners were added.
    using Listener = std::function<void(const LogRecord &)>;
    /// Receives the printed lines of one record.
    using Output = std::function<void(const QString &lines)>;

    /// Whether this build prints records.
    static bool printsByDefault();

    /// A logger that prints to `output` (standard error when empty) only when `printing` is on.
    explicit AppLogger(bool printing = printsByDefault(), Output output = {});

    /// Adds a listener; returns its id for removeListener().
    int addListener(Listener listener);
    /// Removes a listener.
    void removeListener(int id);

    /// Makes a record; throws LoggerMisuseError for the levels All and Off and for a stack trace
    /// passed as the error.
    void log(LogLevel level, const QString &message, std::optional<LogError> error = std::nullopt,
             std::optional<StackTrace> stackTrace = std::nullopt);
    /// A trace record.
    void trace(const QString &message, std::optional<LogError> error = std::nullopt,
               std::optional<StackTrace> stackTrace = std::nullopt);
    /// A debug record.
    void debug(const QString &message, std::optional<LogError> error = std::nullopt,
               std::optional<StackTrace> stackTrace = std::nullopt);
    /// An info record.
    void info(const QString &message, std::optional<LogError> error = std::nullopt,
              std::optional<StackTrace> stackTrace = std::nullopt);
    /// A warning record.
    void warning(const QString &message, std::optional<LogError> error = std::nullopt,
                 std::optional<StackTrace> stackTrace = std::nullopt);
    /// An error record.
    void error(const QString &message, std::optional<LogError> error = std::nullopt,
               std::optional<StackTrace> stackTrace = std::nullopt);
    /// A fatal record (uncaught errors).
    void fatal(const QString &message, std::optional<LogError> error = std::nullopt,
               std::optional<StackTrace> stackTrace = std::nullopt);

    /// The printed form of a record.
    static QString format(const LogRecord &record);

private:
    struct Entry {
        int id;
        Listener listener;
    };

    bool m_printing;
    Output m_output;
    std::mutex m_mutex;
    std::vector<Entry> m_listeners;
    int m_nextId = 1;
};

/// The process's one logger, created at its first use: it forwards every record to crash
/// reporting and logs "Logger initialized".
AppLogger &appLogger();

}  // namespace dorvo::shell
