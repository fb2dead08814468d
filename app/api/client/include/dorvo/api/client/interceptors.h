#pragma once

#include "dorvo/api/client/shell_services.h"
#include "dorvo/http/interceptor.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace dorvo::api {

/// The text an upload or a request fails with when no valid access token can be had.
inline constexpr const char *kSessionExpired = "Session expired. Please log in again.";

/// Waits for a valid access token and puts it on the request as a bearer token.
class AuthInterceptor : public http::Interceptor {
public:
    /// An interceptor reading the session through `auth`.
    explicit AuthInterceptor(std::shared_ptr<SessionAuth> auth);
    /// Waits for a valid token; sets "Authorization" or rejects with the session-expired error.
    QCoro::Task<http::RequestStep> onRequest(http::RequestOptions options) override;

private:
    std::shared_ptr<SessionAuth> m_auth;
};

/// Turns error answers into API exceptions, reports connection failures, signs the user out on
/// an unexplained 401 and logs the rest.
class ErrorInterceptor : public http::Interceptor {
public:
    /// An interceptor reporting through the shell's services.
    explicit ErrorInterceptor(ShellServices services);
    /// Maps, reports, signs out or logs the failure, as the error answer calls for.
    QCoro::Task<http::ErrorStep> onError(http::HttpErrorPtr error) override;

private:
    ShellServices m_services;
};

/// Lifts every time-out of a request whose extra value "isUpload" is true.
class UploadTimeoutInterceptor : public http::Interceptor {
public:
    /// Clears connect, send and receive time-outs of uploads; passes every request on.
    QCoro::Task<http::RequestStep> onRequest(http::RequestOptions options) override;
};

/// One of the four security-scheme interceptors every ApiClient carries. Their credential maps
/// start empty and nothing fills them, so they never change a request.
class SecuritySchemeInterceptor : public http::Interceptor {
public:
    enum class Scheme { OAuth, Basic, Bearer, ApiKey };
    /// An interceptor for one scheme with an empty credential map.
    explicit SecuritySchemeInterceptor(Scheme scheme) : m_scheme(scheme) {}
    /// Sets a token or key for a scheme name (OAuth, bearer, API key).
    void setToken(const std::string &name, const std::string &token) { m_tokens[name] = token; }
    /// Sets a user name and password for a scheme name (basic credentials).
    void setCredentials(const std::string &name, std::pair<std::string, std::string> credentials)
    {
        m_basic[name] = std::move(credentials);
    }
    /// Applies the credentials of the request's matching "secure" entries, if any are known.
    QCoro::Task<http::RequestStep> onRequest(http::RequestOptions options) override;

private:
    bool matches(const nlohmann::json &entry) const;

    Scheme m_scheme;
    std::map<std::string, std::string> m_tokens;
    std::map<std::string, std::pair<std::string, std::string>> m_basic;
};

}  // namespace dorvo::api
