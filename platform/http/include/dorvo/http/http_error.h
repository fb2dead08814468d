#pragma once

#include "dorvo/http/request_options.h"
#include "dorvo/http/response.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace dorvo::http {

/// What went wrong with a request.
enum class ErrorKind {
    ConnectionError,
    ConnectTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse,
    Cancelled,
    Unknown,
};

/// The kind's name, for messages and tests.
const char *kindName(ErrorKind kind);

/// The failure of one request. Subclasses (the API exceptions) add fields of their own; the
/// interceptor chain carries errors as shared pointers and rethrows them with raise().
class HttpError : public std::exception {
public:
    /// An error of the given kind for the request, with an optional response, cause and message.
    HttpError(ErrorKind kind, RequestOptions options, std::optional<Response> response = std::nullopt,
              std::optional<std::string> cause = std::nullopt,
              std::optional<std::string> message = std::nullopt);
    ~HttpError() override;
    /// Errors are copied when they are handed through the chain.
    HttpError(const HttpError &) = default;
    HttpError &operator=(const HttpError &) = default;

    /// The kind of failure.
    ErrorKind kind() const { return m_kind; }
    /// The options of the failed request.
    const RequestOptions &options() const { return m_options; }
    /// The response, when one arrived.
    const std::optional<Response> &response() const { return m_response; }
    /// What caused the error (a transport report, a parser failure, a text), if known.
    const std::optional<std::string> &cause() const { return m_cause; }
    /// The error's own message, if it has one.
    const std::optional<std::string> &message() const { return m_message; }
    /// Where the error arose (the request that failed); stands in for a stack trace.
    const std::string &stackTrace() const { return m_stackTrace; }
    /// True when the cause is the transport's own failure report (no response arrived).
    bool isTransportFailure() const { return m_transportFailure; }
    /// Marks the cause as the transport's own failure report.
    void setTransportFailure(bool value) { m_transportFailure = value; }

    /// A text that never carries headers, bodies or tokens.
    const char *what() const noexcept override;
    /// Throws this error as its most derived type.
    [[noreturn]] virtual void raise() const;
    /// A copy of this error as its most derived type.
    virtual std::shared_ptr<HttpError> clone() const;

protected:
    /// Lets subclasses replace the kind while keeping the rest.
    void setKind(ErrorKind kind) { m_kind = kind; }
    /// Lets subclasses replace the message while keeping the rest.
    void setMessage(std::optional<std::string> message);

private:
    void updateWhat();

    ErrorKind m_kind;
    RequestOptions m_options;
    std::optional<Response> m_response;
    std::optional<std::string> m_cause;
    std::optional<std::string> m_message;
    std::string m_stackTrace;
    bool m_transportFailure = false;
    std::string m_what;
};

using HttpErrorPtr = std::shared_ptr<const HttpError>;

}  // namespace dorvo::http
