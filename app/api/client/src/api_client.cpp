/*
 * Builds the HTTP clients a session sends through. A bare client gets its options and base URL
 * first, then the interceptors in chain order, and the ApiClient constructor appends the
 * security-scheme ones last. Both ApiClient factories share the same base step, so neither returns
 * a client while the user agent is absent.
 */
#include "dorvo/api/client/api_client.h"

#include "dorvo/api/client/interceptors.h"

namespace dorvo::api {

ApiClient::ApiClient(std::shared_ptr<http::HttpClient> http)
    : m_http(std::move(http))
{
    using Scheme = SecuritySchemeInterceptor::Scheme;
    for (Scheme scheme : {Scheme::OAuth, Scheme::Basic, Scheme::Bearer, Scheme::ApiKey})
        m_http->addInterceptor(std::make_shared<SecuritySchemeInterceptor>(scheme));
}

std::shared_ptr<http::HttpClient> createHttpClient(const std::optional<QString> &userAgent,
                                                   std::shared_ptr<http::Interceptor> failedRequestReporter)
{
    http::BaseOptions options;
    if (userAgent)
        options.headers.set("User-Agent", userAgent->toUtf8());
    auto client = std::make_shared<http::HttpClient>(std::move(options));
    // Interceptors are appended, so the reporter stands first only because it is added before the
    // caller gets the client.
    if (failedRequestReporter)
        client->addInterceptor(std::move(failedRequestReporter));
    return client;
}

namespace {

std::shared_ptr<http::HttpClient> baseClient(const ApiClientSettings &settings, const ShellServices &services)
{
    // Checked before anything is built; an empty text counts as known, only an absent one throws.
    if (!settings.userAgent)
        throw UserAgentNotReady();
    auto http = createHttpClient(settings.userAgent, services.failedRequestReporter);
    http->setBaseUrl(settings.apiBaseUrl);
    return http;
}

}  // namespace

std::shared_ptr<ApiClient> createApiClient(const ApiClientSettings &settings, const ShellServices &services)
{
    auto http = baseClient(settings, services);
    http->addInterceptor(std::make_shared<AuthInterceptor>(services.auth));
    http->addInterceptor(std::make_shared<ErrorInterceptor>(services));
    http->addInterceptor(std::make_shared<UploadTimeoutInterceptor>());
    return std::make_shared<ApiClient>(std::move(http));
}

std::shared_ptr<ApiClient> createTokenApiClient(const ApiClientSettings &settings, const ShellServices &services,
                                                  const QString &accessToken)
{
    auto http = baseClient(settings, services);
    http->addInterceptor(std::make_shared<ErrorInterceptor>(services));
    http->addInterceptor(std::make_shared<UploadTimeoutInterceptor>());
    // The token is fixed in the base headers here, so a different token needs a new client.
    http->setBaseHeader("Authorization", "Bearer " + accessToken.toUtf8());
    return std::make_shared<ApiClient>(std::move(http));
}

QString userAgentText(const PackageInfo &package, const std::optional<MacDeviceInfo> &device)
{
    // Version "1.2.0", build "45", model "Mac14,2" and arch "arm64" give "dorvo AI/1.2.0+45 (macOS
    // Mac14,2; arm64)".
    const QString product = QStringLiteral("dorvo AI/%1+%2").arg(package.version, package.buildNumber);
    const QString platform =
        device ? QStringLiteral("macOS %1; %2").arg(device->model, device->arch) : QStringLiteral("Unknown Device");
    return product + QStringLiteral(" (") + platform + ')';
}

}  // namespace dorvo::api
