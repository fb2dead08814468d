/*
 * Converts HTTP errors that carry a JSON object or a 404 status into typed exceptions. mapApiError
 * picks the class, whose constructor copies the source error and then replaces its kind and
 * message. The text form is built during construction and stored, so what() only hands out a
 * pointer to it.
 */
#include "dorvo/api/client/api_exception.h"

namespace dorvo::api {

ApiException::ApiException(const http::HttpError &source, std::string messageKey, std::string messageFallback,
                           std::optional<int> statusCode)
    : http::HttpError(source)
    , m_messageKey(std::move(messageKey))
    , m_messageFallback(std::move(messageFallback))
    , m_statusCode(statusCode)
{
    // The copied base still holds the source's kind, message and transport flag; these calls
    // replace them.
    setKind(http::ErrorKind::Unknown);
    setMessage(std::nullopt);
    setTransportFailure(false);
    refreshText();
}

std::string ApiException::toString() const
{
    return std::string(className()) + "(messageKey: " + m_messageKey + ", messageFallback: " + m_messageFallback +
           ", statusCode: " + (m_statusCode ? std::to_string(*m_statusCode) : std::string("null")) + ')';
}

void ApiException::refreshText()
{
    m_text = toString();
}

const char *ApiException::what() const noexcept
{
    // The pointer stays valid only while this exception lives and its text is not recomputed.
    return m_text.c_str();
}

void ApiException::raise() const
{
    // A throw uses the static type of *this, so each subclass needs its own override or it would
    // be sliced to ApiException; clone() follows the same rule.
    throw *this;
}

std::shared_ptr<http::HttpError> ApiException::clone() const
{
    return std::make_shared<ApiException>(*this);
}

NotFoundApiException::NotFoundApiException(const http::HttpError &source, std::optional<int> statusCode)
    : ApiException(source, "not_found", "Api resource not found", statusCode)
{
    // While the base constructor ran, className() still resolved to ApiException's version, so the
    // text must be rebuilt here to start with "NotFoundApiException(".
    refreshText();
}

void NotFoundApiException::raise() const
{
    throw *this;
}

std::shared_ptr<http::HttpError> NotFoundApiException::clone() const
{
    return std::make_shared<NotFoundApiException>(*this);
}

InsufficientPermissionException::InsufficientPermissionException(const http::HttpError &source,
                                                                 std::string messageFallback,
                                                                 std::optional<int> statusCode)
    : ApiException(source, "user_insufficient_permission", std::move(messageFallback), statusCode)
{
    refreshText();
}

void InsufficientPermissionException::raise() const
{
    throw *this;
}

std::shared_ptr<http::HttpError> InsufficientPermissionException::clone() const
{
    return std::make_shared<InsufficientPermissionException>(*this);
}

std::shared_ptr<ApiException> mapApiError(const http::HttpError &error)
{
    const auto &response = error.response();
    if (!response)
        return nullptr;
    const std::optional<int> status = response->statusCode;
    if (!response->dataIsText && response->data.is_object()) {
        const auto &body = response->data;
        // Only texts count; a member of another kind reads like a missing one.
        const auto text = [&](const char *key) -> std::optional<std::string> {
            const auto found = body.find(key);
            if (found == body.end() || !found->is_string())
                return std::nullopt;
            return found->get<std::string>();
        };
        // Tested before the key is read, so a 404 whose body says "user_insufficient_permission"
        // still becomes a not-found exception.
        if (status == 404)
            return std::make_shared<NotFoundApiException>(error, status);
        // A 500 with the body {"messageKey": 5} gets the key "unknown_error" and the fallback "An
        // unknown error occurred".
        const std::string key = text("messageKey").value_or("unknown_error");
        const std::string fallback = text("messageFallback").value_or("An unknown error occurred");
        if (key == "user_insufficient_permission")
            return std::make_shared<InsufficientPermissionException>(error, fallback, status);
        return std::make_shared<ApiException>(error, key, fallback, status);
    }
    // Reached when the body is text or not an object; a 404 is still mapped, while a 502 with an
    // HTML page gives null.
    if (status == 404)
        return std::make_shared<NotFoundApiException>(error, status);
    return nullptr;
}

}  // namespace dorvo::api
