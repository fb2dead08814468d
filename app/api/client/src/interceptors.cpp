/*
 * Prepares outgoing requests and sorts out failed ones for an HTTP client, with one coroutine per
 * hook. Each request hook takes the options by value, edits its own copy and hands it on with
 * next(), so an edit counts only through the step that is returned. Credentials come from two
 * sources: the live session, or a table of named tokens matched against the request's "secure"
 * entries. The error hook ends with reject() for mapped API errors and connection failures. Other
 * errors go on with next(), a 401 first passing through the sign-out gate.
 */
#include "dorvo/api/client/interceptors.h"

#include "dorvo/api/client/api_exception.h"
#include "dorvo/api/client/connection_error_state.h"
#include "dorvo/http/http_client.h"

#include <QString>

#include <algorithm>
#include <cctype>

namespace dorvo::api {

AuthInterceptor::AuthInterceptor(std::shared_ptr<SessionAuth> auth)
    : m_auth(std::move(auth))
{
}

QCoro::Task<http::RequestStep> AuthInterceptor::onRequest(http::RequestOptions options)
{
    // Copy: the interceptor may be dropped with its client while this request waits.
    const std::shared_ptr<SessionAuth> auth = m_auth;
    // The check comes before the token is read, so the header carries the token that is current
    // after the wait. A false result ends the request with an error of kind Unknown that has no
    // response.
    const bool valid = co_await auth->ensureValidToken();
    if (!valid) {
        co_return http::RequestStep::reject(std::make_shared<http::HttpError>(
            http::ErrorKind::Unknown, options, std::nullopt, std::string(kSessionExpired)));
    }
    if (const auto token = auth->currentAccessToken())
        options.headers.set("Authorization", "Bearer " + token->toUtf8());
    co_return http::RequestStep::next(std::move(options));
}

ErrorInterceptor::ErrorInterceptor(ShellServices services)
    : m_services(std::move(services))
{
}

QCoro::Task<http::ErrorStep> ErrorInterceptor::onError(http::HttpErrorPtr error)
{
    // Mapping comes first and settles the matter: an error it maps is not logged here, not
    // reported as a connection problem and starts no sign-out, whatever its status.
    if (auto mapped = mapApiError(*error))
        co_return http::ErrorStep::reject(std::move(mapped));

    const auto &response = error->response();
    // An empty status equals neither 503 nor 401, so an error without one is never sorted by
    // number.
    const std::optional<int> status = response ? response->statusCode : std::nullopt;
    // Three cases count as a lost connection: the kind says so, an Unknown error is a transport
    // failure without a response, or the status is 503 even though an answer arrived. The
    // !response test keeps an Unknown error that carries an answer, say a 500, out of this branch.
    const bool connectionFailure = error->kind() == http::ErrorKind::ConnectionError ||
                                   (error->kind() == http::ErrorKind::Unknown && !response && error->isTransportFailure()) ||
                                   status == 503;
    if (connectionFailure) {
        if (m_services.logger)
            m_services.logger->error(QStringLiteral("Connection Error Detected: Updating connectionErrorProvider state."));
        if (m_services.connectionErrors)
            m_services.connectionErrors->report(ConnectionErrorState(error->stackTrace()));
        co_return http::ErrorStep::reject(std::move(error));
    }

    // The auth test stands before the gate, so the gate is not marked as started when there is
    // nobody to sign out. Without a gate, each 401 that gets here starts a logout.
    if (status == 401) {
        // One sign-out per burst: answers to requests sent before it began do not start another.
        if (m_services.auth && (!m_services.signOutGate ||
                                m_services.signOutGate->tryStart(error->options().sequence, http::lastDispatchedSequence())))
            m_services.auth->startLogout();
    } else if (error->kind() != http::ErrorKind::Cancelled && m_services.logger) {
        const std::string message = error->message().value_or("null");
        m_services.logger->error(QStringLiteral("QtNetwork: ") + QString::fromStdString(message), error.get());
    }
    co_return http::ErrorStep::next(std::move(error));
}

QCoro::Task<http::RequestStep> UploadTimeoutInterceptor::onRequest(http::RequestOptions options)
{
    const auto found = options.extra.find("isUpload");
    // The type test must precede get<bool>(), which throws on JSON of another type. An "isUpload"
    // holding the string "true" or the number 1 therefore leaves the timeouts as they are.
    if (found != options.extra.end() && found->second.is_boolean() && found->second.get<bool>()) {
        options.connectTimeout.reset();
        options.sendTimeout.reset();
        options.receiveTimeout.reset();
    }
    co_return http::RequestStep::next(std::move(options));
}

bool SecuritySchemeInterceptor::matches(const nlohmann::json &entry) const
{
    // Gives an empty string for a missing or non-string value, so a malformed entry matches none
    // of the cases below instead of throwing.
    const auto text = [&](const char *key) {
        const auto found = entry.find(key);
        return found != entry.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    std::string scheme = text("scheme");
    // Only the scheme ignores case: "Bearer" matches, while a type of "HTTP" does not. The
    // unsigned char parameter keeps negative char values away from std::tolower, where they would
    // be undefined behaviour.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string type = text("type");
    switch (m_scheme) {
    case Scheme::OAuth: return type == "oauth" || type == "oauth2";
    case Scheme::Basic: return (type == "http" && scheme == "basic") || type == "basic";
    case Scheme::Bearer: return type == "http" && scheme == "bearer";
    case Scheme::ApiKey: return type == "apiKey";
    }
    return false;
}

QCoro::Task<http::RequestStep> SecuritySchemeInterceptor::onRequest(http::RequestOptions options)
{
    const auto secure = options.extra.find("secure");
    if (secure == options.extra.end() || !secure->second.is_array())
        co_return http::RequestStep::next(std::move(options));
    for (const auto &entry : secure->second) {
        // The object test must come first, because value() further down throws on any other kind
        // of JSON.
        if (!entry.is_object() || !matches(entry))
            continue;
        const std::string name = entry.value("name", std::string());
        if (m_scheme == Scheme::Basic)
            continue;  // looked up, never added
        // An entry whose name has no stored token is passed over, so a later matching entry can
        // still supply one.
        const auto token = m_tokens.find(name);
        if (token == m_tokens.end())
            continue;
        // API keys add up: the loop goes on after each one. With keyName "k" and where "query" the
        // token becomes the query parameter k; with any other where, or none, it becomes the
        // header k.
        if (m_scheme == Scheme::ApiKey) {
            const std::string keyName = entry.value("keyName", std::string());
            if (entry.value("where", std::string()) == "query")
                options.query.emplace_back(keyName, token->second);
            else
                options.headers.set(QByteArray::fromStdString(keyName), QByteArray::fromStdString(token->second));
            continue;
        }
        // There is one Authorization header to fill, so the first matching entry with a stored
        // token wins and the loop stops.
        options.headers.set("Authorization", "Bearer " + QByteArray::fromStdString(token->second));
        break;
    }
    co_return http::RequestStep::next(std::move(options));
}

}  // namespace dorvo::api
