/*
 * Reduces exceptions, texts and failed HTTP requests to plain values that a record can keep after
 * the original error is gone. Both exception constructors meet in readException(), which redacts
 * the message and calls FailedRequest::from() for an HTTP client error. Text taken from outside is
 * redacted during construction, so the printer and crash reporting can use it without the
 * exception.
 */
#include "dorvo/shell/log_record.h"

#include "dorvo/shell/log_redaction.h"

#include <dorvo/http/http_error.h>

#include <QUrl>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace dorvo::shell {

namespace {

QString typeNameOf(const std::type_info &type)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. When
    // demangling fails, the raw type name is used.
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type.name());
}

// Response headers that carry credentials or session state.
bool isSecretHeader(const QByteArray &name)
{
    // HTTP header names are case-insensitive, so "Set-Cookie" and "set-cookie" must both match.
    const QByteArray lower = name.toLower();
    return lower == "authorization" || lower == "cookie" || lower == "set-cookie";
}

}  // namespace

QString levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::All:
        return QStringLiteral("all");
    case LogLevel::Trace:
        return QStringLiteral("trace");
    case LogLevel::Debug:
        return QStringLiteral("debug");
    case LogLevel::Info:
        return QStringLiteral("info");
    case LogLevel::Warning:
        return QStringLiteral("warning");
    case LogLevel::Error:
        return QStringLiteral("error");
    case LogLevel::Fatal:
        return QStringLiteral("fatal");
    case LogLevel::Off:
        break;
    }
    return QStringLiteral("off");
}

FailedRequest FailedRequest::from(const http::HttpError &error)
{
    FailedRequest request;
    const http::RequestOptions &options = error.options();
    request.method = QString::fromLatin1(options.method);
    // Base URL and path joined as text, as the client joins them; only the path part stays.
    request.path = QUrl(options.baseUrl + options.path).path();
    if (const auto &response = error.response()) {
        request.statusCode = response->statusCode;
        for (const auto &[name, value] : response->headers.entries()) {
            if (isSecretHeader(name))
                continue;
            // Lower-case keys bring differently spelled repeats together: "Vary: a" and "vary: b"
            // become "vary" with "a,b".
            QString &joined = request.headers[QString::fromLatin1(name).toLower()];
            if (!joined.isEmpty())
                joined += QLatin1Char(',');
            joined += QString::fromLatin1(value);
        }
        // Sizes count UTF-16 units of the text, not bytes received: "é" counts 1, and the JSON
        // object {"a":1} counts 7. A null body counts 0, which differs from no size at all when no
        // response arrived.
        if (response->data.is_null())
            request.bodySize = 0;
        else if (response->dataIsText && response->data.is_string())
            request.bodySize = QString::fromStdString(response->data.get<std::string>()).size();
        else
            request.bodySize = QString::fromStdString(response->data.dump()).size();
    }
    return request;
}

LogError::LogError(const std::exception &error)
{
    readException(error);
}

LogError::LogError(const std::exception_ptr &error)
{
    try {
        // Rethrowing a null exception_ptr is undefined behaviour, so null is tested first and gets
        // the type "null" with an empty message.
        if (error)
            std::rethrow_exception(error);
        m_type = QStringLiteral("null");
    } catch (const std::exception &e) {
        readException(e);
    } catch (...) {
        m_type = QStringLiteral("unknown");
        m_message = QStringLiteral("an error that is not a std::exception");
    }
}

LogError::LogError(const QString &message) : m_type(QStringLiteral("text")), m_message(redactForLog(message)) {}

// The flag is what makes AppLogger::log() refuse this error; the constructor itself does not
// throw.
LogError::LogError(const StackTrace &trace)
    : m_type(QStringLiteral("StackTrace")), m_message(redactForLog(trace.text)), m_isStackTrace(true)
{
}

void LogError::readException(const std::exception &error)
{
    // typeid on a reference to a polymorphic object yields its dynamic type, so an HttpError
    // passed as std::exception keeps its own name.
    m_type = typeNameOf(typeid(error));
    m_message = redactForLog(QString::fromUtf8(error.what()));
    if (const auto *http = dynamic_cast<const http::HttpError *>(&error))
        m_failedRequest = FailedRequest::from(*http);
}

QString LogError::toString() const
{
    // An empty message leaves out the colon: a null pointer's error reads "null", while a text
    // error reads "text: disk full".
    return m_message.isEmpty() ? m_type : m_type + QStringLiteral(": ") + m_message;
}

}  // namespace dorvo::shell
