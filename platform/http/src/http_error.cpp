/*
 * Prepares an error's texts when it is built or its message changes, so that what() only returns a
 * stored string and has nothing left that could throw.
 */
#include "dorvo/http/http_error.h"

namespace dorvo::http {

const char *kindName(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::ConnectionError: return "connectionError";
    case ErrorKind::ConnectTimeout: return "connectionTimeout";
    case ErrorKind::SendTimeout: return "sendTimeout";
    case ErrorKind::ReceiveTimeout: return "receiveTimeout";
    case ErrorKind::BadCertificate: return "badCertificate";
    case ErrorKind::BadResponse: return "badResponse";
    case ErrorKind::Cancelled: return "cancel";
    case ErrorKind::Unknown: return "unknown";
    }
    // Reached only by a value that is none of the enumerators.
    return "unknown";
}

HttpError::HttpError(ErrorKind kind, RequestOptions options, std::optional<Response> response,
                     std::optional<std::string> cause, std::optional<std::string> message)
    : m_kind(kind)
    , m_options(std::move(options))
    , m_response(std::move(response))
    , m_cause(std::move(cause))
    , m_message(std::move(message))
{
    // Method and path only: the query may carry search text, headers and bodies may carry tokens.
    m_stackTrace = "at " + m_options.method.toStdString() + ' ' + m_options.path.toStdString();
    updateWhat();
}

HttpError::~HttpError() = default;

void HttpError::setMessage(std::optional<std::string> message)
{
    m_message = std::move(message);
    updateWhat();
}

void HttpError::updateWhat()
{
    // A BadResponse error without a message reads "HttpError [badResponse]: null". The cause is
    // left out of this text.
    m_what = std::string("HttpError [") + kindName(m_kind) + "]: " + m_message.value_or("null");
}

const char *HttpError::what() const noexcept
{
    return m_what.c_str();
}

void HttpError::raise() const
{
    // This throws a copy of the static type, so a subclass that does not override raise() would
    // lose its own fields here.
    throw *this;
}

std::shared_ptr<HttpError> HttpError::clone() const
{
    // The same holds for copies: a subclass needs its own override to stay whole.
    return std::make_shared<HttpError>(*this);
}

}  // namespace dorvo::http
