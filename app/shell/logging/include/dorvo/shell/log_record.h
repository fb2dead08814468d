#pragma once

#include <QDateTime>
#include <QString>

#include <exception>
#include <map>
#include <optional>
#include <stdexcept>

namespace dorvo::http {
class HttpError;
}

namespace dorvo::shell {

/// Log levels with their numeric values; `All` and `Off` only select, a record never has them.
enum class LogLevel {
    All = 0,
    Trace = 1000,
    Debug = 2000,
    Info = 3000,
    Warning = 4000,
    Error = 5000,
    Fatal = 6000,
    Off = 10000,
};

/// The level's numeric value.
constexpr int levelValue(LogLevel level) { return static_cast<int>(level); }
/// The level's name in lower case ("warning").
QString levelName(LogLevel level);

/// A misuse of the logger that the code must not contain (thrown at once).
class LoggerMisuseError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

/// Where an error arose, as text.
struct StackTrace {
    QString text;
    friend bool operator==(const StackTrace &, const StackTrace &) = default;
};

/// What a failed HTTP request may tell a log reader: never a token, a body or a query string.
struct FailedRequest {
    QString method;
    /// The URL's path, without its query and fragment.
    QString path;
    /// None when no response arrived.
    std::optional<int> statusCode;
    /// Response headers without Authorization, Cookie and Set-Cookie; repeated values joined by ",".
    std::map<QString, QString> headers;
    /// The length of the response body's text form; none when no response arrived.
    std::optional<qint64> bodySize;

    /// The safe form of an HTTP client error.
    static FailedRequest from(const http::HttpError &error);
    friend bool operator==(const FailedRequest &, const FailedRequest &) = default;
};

/// The error object of a record, kept in a safe form: its type, its message (redacted) and, for
/// a failed HTTP request, the request's safe form. Built from an exception, a text, or by mistake
/// a stack trace (which the logger refuses).
class LogError {
public:
    /// From a caught exception; an HttpError keeps its failed request.
    LogError(const std::exception &error);
    /// From an exception pointer (rethrown once to read it).
    LogError(const std::exception_ptr &error);
    /// A plain text error.
    LogError(const QString &message);
    /// A stack trace in the error's place: the logger throws LoggerMisuseError for it.
    LogError(const StackTrace &trace);

    /// The error's type name ("dorvo::http::HttpError", "text").
    const QString &type() const { return m_type; }
    /// The error's message, with secrets removed.
    const QString &message() const { return m_message; }
    /// The failed request, when the error is the HTTP client's error.
    const std::optional<FailedRequest> &failedRequest() const { return m_failedRequest; }
    /// Whether a stack trace was passed in the error's place.
    bool isStackTrace() const { return m_isStackTrace; }
    /// "type: message".
    QString toString() const;

    friend bool operator==(const LogError &, const LogError &) = default;

private:
    LogError() = default;
    void readException(const std::exception &error);

    QString m_type;
    QString m_message;
    std::optional<FailedRequest> m_failedRequest;
    bool m_isStackTrace = false;
};

/// One log record.
struct LogRecord {
    LogLevel level = LogLevel::Info;
    /// The message, with secrets removed.
    QString message;
    std::optional<LogError> error;
    std::optional<StackTrace> stackTrace;
    QDateTime time;
};

}  // namespace dorvo::shell
