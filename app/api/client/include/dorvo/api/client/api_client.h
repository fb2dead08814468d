#pragma once

#include "dorvo/api/client/shell_services.h"
#include "dorvo/http/http_client.h"

#include <QString>

#include <memory>
#include <optional>

namespace dorvo::api {

/// The client of one session: an HTTP client set up for the API base URL with its interceptors.
/// The endpoint groups are made from it and share its HTTP client.
class ApiClient {
public:
    /// Wraps `http` and appends the four security-scheme interceptors with empty credentials.
    explicit ApiClient(std::shared_ptr<http::HttpClient> http);

    /// The HTTP client every endpoint group of this client sends through.
    const std::shared_ptr<http::HttpClient> &httpClient() const { return m_http; }

private:
    std::shared_ptr<http::HttpClient> m_http;
};

/// A new HTTP client with the API's base options: 15 s to connect, 30 s of silence, no
/// redirects, "User-Agent" only when one is given; the crash reporter's failed-request
/// interceptor, when given, stands first in its chain.
std::shared_ptr<http::HttpClient> createHttpClient(const std::optional<QString> &userAgent,
                                                   std::shared_ptr<http::Interceptor> failedRequestReporter = nullptr);

/// What the client providers watch.
struct ApiClientSettings {
    QString apiBaseUrl;                ///< the deployment's API base URL
    std::optional<QString> userAgent;  ///< absent while it is still being computed
};

/// Thrown while the user agent is not known yet; the next change of the user agent rebuilds.
class UserAgentNotReady : public std::runtime_error {
public:
    UserAgentNotReady() : std::runtime_error("The user agent is not ready yet.") {}
};

/// The session's client: authentication, error and upload time-out interceptors in that order.
/// The App shell's provider of this client calls it again when the signed-in user's id, the user
/// agent or the API base URL changes.
std::shared_ptr<ApiClient> createApiClient(const ApiClientSettings &settings, const ShellServices &services);

/// A client that sends `accessToken` on every request, without asking the session for a valid
/// token: error and upload time-out interceptors only.
std::shared_ptr<ApiClient> createTokenApiClient(const ApiClientSettings &settings, const ShellServices &services,
                                                  const QString &accessToken);

/// Package information the user agent is built from.
struct PackageInfo {
    QString version;
    QString buildNumber;
};

/// The macOS kind of device information: machine model and processor architecture.
struct MacDeviceInfo {
    QString model;
    QString arch;
};

/// "dorvo AI/<version>+<build> (macOS <model>; <arch>)", or "(Unknown Device)" on any other kind
/// of device.
QString userAgentText(const PackageInfo &package, const std::optional<MacDeviceInfo> &device);

}  // namespace dorvo::api
