#pragma once

#include "dorvo/http/http_error.h"

#include <memory>
#include <optional>
#include <string>

namespace dorvo::api {

/// A failed call that the backend explained: its error code, its own message and the status.
class ApiException : public http::HttpError {
public:
    /// Takes over options, response, cause and origin of `source`; kind unknown, no message.
    ApiException(const http::HttpError &source, std::string messageKey, std::string messageFallback,
                 std::optional<int> statusCode);

    /// The server error code, the key into the server message table.
    const std::string &messageKey() const { return m_messageKey; }
    /// The server's own message; no screen shows it.
    const std::string &messageFallback() const { return m_messageFallback; }
    /// The HTTP status of the response, if there was one.
    std::optional<int> statusCode() const { return m_statusCode; }
    /// "<Class>(messageKey: k, messageFallback: f, statusCode: s)".
    std::string toString() const;
    /// The class name used by toString.
    virtual const char *className() const { return "ApiException"; }

    /// The text form; carries no headers, bodies or tokens.
    const char *what() const noexcept override;
    /// Throws this exception as its most derived type.
    [[noreturn]] void raise() const override;
    /// A copy as its most derived type.
    std::shared_ptr<http::HttpError> clone() const override;

protected:
    /// Recomputes the text form after the class name is known.
    void refreshText();

private:
    std::string m_messageKey;
    std::string m_messageFallback;
    std::optional<int> m_statusCode;
    std::string m_text;
};

/// Every 404: key "not_found", fallback "Api resource not found", whatever the body said.
class NotFoundApiException : public ApiException {
public:
    /// A not-found exception replacing `source`.
    NotFoundApiException(const http::HttpError &source, std::optional<int> statusCode);
    /// "NotFoundApiException".
    const char *className() const override { return "NotFoundApiException"; }
    /// Throws this exception as a NotFoundApiException.
    [[noreturn]] void raise() const override;
    /// A copy as a NotFoundApiException.
    std::shared_ptr<http::HttpError> clone() const override;
};

/// An error body with the key "user_insufficient_permission".
class InsufficientPermissionException : public ApiException {
public:
    /// An insufficient-permission exception replacing `source`.
    InsufficientPermissionException(const http::HttpError &source, std::string messageFallback,
                                    std::optional<int> statusCode);
    /// "InsufficientPermissionException".
    const char *className() const override { return "InsufficientPermissionException"; }
    /// Throws this exception as an InsufficientPermissionException.
    [[noreturn]] void raise() const override;
    /// A copy as an InsufficientPermissionException.
    std::shared_ptr<http::HttpError> clone() const override;
};

/// Turns an error whose response carries a JSON object, or whose status is 404, into an API
/// exception; gives nothing for any other error.
std::shared_ptr<ApiException> mapApiError(const http::HttpError &error);

}  // namespace dorvo::api
