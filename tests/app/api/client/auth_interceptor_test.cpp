/*
 * Checks what the API clients' interceptors do to requests and errors: which token and user agent
 * go out, how a refresh is shared or fails, which time-outs remain and who sees a failure first.
 * The client tests send calls to a CoreApiBackend and read back the requests it recorded, while
 * flags on the FakeShell's session choose the token's state and its counters show what was asked
 * of it. Tests of a single interceptor call it directly or put a probe after it in a bare
 * HttpClient.
 */
#include "dorvo/api.h"
#include "dorvo/api/client/api_client.h"
#include "dorvo/api/client/endpoints.h"
#include "dorvo/api/client/interceptors.h"
#include "dorvo/test/core_api_backend.h"
#include "dorvo/api/client/api_exception.h"
#include "dorvo/test/run_task.h"
#include "fakes.h"

#include <gtest/gtest.h>

using namespace dorvo::api;
namespace http = dorvo::http;
using dorvo::test::CannedResponse;
using dorvo::test::CoreApiBackend;
using dorvo::test::runTask;

namespace {

const QString kUserAgent = QStringLiteral("dorvo AI/1.4.0+57 (macOS Mac14,2; arm64)");

// Creates all three calls before awaiting the first, so that they can wait for the same refresh;
// awaiting them one after another would let the first finish before the second asked. The api is a
// by-value parameter, so the coroutine's frame holds it until the last call is done.
QCoro::Task<int> threeAtOnce(SpacesApi api)
{
    auto a = api.listSpaces(test::scope());
    auto b = api.listSpaces(test::scope());
    auto c = api.listSpaces(test::scope());
    co_await std::move(a);
    co_await std::move(b);
    co_await std::move(c);
    co_return 3;
}

/// Sees the options after the interceptors before it.
class OptionsProbe : public http::Interceptor {
public:
    std::optional<http::RequestOptions> seen;
    QCoro::Task<http::RequestStep> onRequest(http::RequestOptions options) override
    {
        // Copied here because the next line moves the options onward.
        seen = options;
        co_return http::RequestStep::next(std::move(options));
    }
};

}  // namespace

TEST(AuthInterceptor, ValidTokenIsSentAsBearer)
{
    CoreApiBackend backend;
    test::FakeShell shell;
    const auto client = createApiClient({backend.baseUrl(), kUserAgent}, shell.services);
    runTask(createSpacesApi(*client).listSpaces(test::scope()));
    const auto request = backend.requests().at(0);
    EXPECT_EQ(request.header("Authorization"), "Bearer token-1");
    EXPECT_EQ(request.header("User-Agent"), kUserAgent.toStdString());
    EXPECT_EQ(shell.session->refreshes, 0);
}

// Three overlapping calls each ask the session for a valid token, but one refresh serves them:
// three ensure calls, one refresh, and token-2 in place of token-1 on the requests.
TEST(AuthInterceptor, ConcurrentRequestsShareOneRefresh)
{
    CoreApiBackend backend;
    test::FakeShell shell;
    shell.session->expiring = true;
    const auto client = createApiClient({backend.baseUrl(), kUserAgent}, shell.services);
    EXPECT_EQ(runTask(threeAtOnce(createSpacesApi(*client))), 3);
    EXPECT_EQ(shell.session->refreshes, 1);
    EXPECT_EQ(shell.session->ensureCalls, 3);
    const auto requests = backend.requests();
    // Fatal, because the loop below would pass without checking anything if no request had
    // arrived.
    ASSERT_EQ(requests.size(), 3u);
    for (const auto &request : requests)
        EXPECT_EQ(request.header("Authorization"), "Bearer token-2");
}

// A refused refresh ends the request inside the interceptors: the caller gets a plain HttpError
// with the session message as its cause, and the backend, the log and the connection error reports
// stay empty.
TEST(AuthInterceptor, FailedRefreshRejectsWithoutSending)
{
    CoreApiBackend backend;
    test::FakeShell shell;
    shell.session->expiring = true;
    shell.session->refreshSucceeds = false;
    const auto client = createApiClient({backend.baseUrl(), kUserAgent}, shell.services);
    try {
        runTask(createSpacesApi(*client).listSpaces(test::scope()));
        FAIL() << "expected the session to be expired";
    } catch (const ApiException &) {
        // An ApiException here would mean that the rejection had gone through the error mapping.
        FAIL() << "no API exception for a refused token";
    } catch (const http::HttpError &error) {
        EXPECT_EQ(error.kind(), http::ErrorKind::Unknown);
        EXPECT_EQ(error.cause(), "Session expired. Please log in again.");
        EXPECT_FALSE(error.response());
    }
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_TRUE(shell.logger->lines.empty());  // the error interceptor never saw it
    EXPECT_EQ(shell.connectionErrors->reports, 0);
    EXPECT_EQ(shell.session->logouts, 1);  // by the refresh, not by the interceptor
}

// With the session's token marked as expiring, a client that consulted the session would show up
// in ensureCalls; the count of zero proves that the given token is used as it is.
TEST(TokenClient, SendsItsOwnTokenWithoutAskingTheSession)
{
    CoreApiBackend backend;
    test::FakeShell shell;
    shell.session->expiring = true;
    const auto client = createTokenApiClient({backend.baseUrl(), kUserAgent}, shell.services, QStringLiteral("fresh"));
    runTask(createUsersApi(*client).getMe(test::scope()));
    EXPECT_EQ(backend.requests().at(0).header("Authorization"), "Bearer fresh");
    EXPECT_EQ(shell.session->ensureCalls, 0);

    // It still maps errors.
    CannedResponse missing;
    missing.status = 404;
    backend.setResponse("GET", "/users/me", missing);
    EXPECT_THROW(runTask(createUsersApi(*client).getMe(test::scope())), NotFoundApiException);
}

TEST(ClientProviders, NeedAUserAgentAndAValidBaseUrl)
{
    test::FakeShell shell;
    EXPECT_THROW(createApiClient({QStringLiteral("https://api.example.com"), std::nullopt}, shell.services),
                 UserAgentNotReady);
    EXPECT_THROW(createTokenApiClient({QStringLiteral("https://api.example.com"), std::nullopt}, shell.services, "t"),
                 UserAgentNotReady);
    // The base URL is checked when the client is built, so a bad one fails here and not at the
    // first request.
    EXPECT_THROW(createApiClient({QStringLiteral("no url"), kUserAgent}, shell.services), std::invalid_argument);
    const auto client = createApiClient({QString(), kUserAgent}, shell.services);
    // Authentication, error and upload time-out, then the four security-scheme interceptors.
    EXPECT_EQ(client->httpClient()->interceptors().size(), 7u);
    EXPECT_EQ(createTokenApiClient({QString(), kUserAgent}, shell.services, "t")->httpClient()->interceptors().size(), 6u);
}

TEST(UserAgent, ProductAndPlatform)
{
    EXPECT_EQ(userAgentText({"1.4.0", "57"}, MacDeviceInfo{"Mac14,2", "arm64"}).toStdString(),
              "dorvo AI/1.4.0+57 (macOS Mac14,2; arm64)");
    EXPECT_EQ(userAgentText({"2.0.1", "3"}, std::nullopt).toStdString(), "dorvo AI/2.0.1+3 (Unknown Device)");
}

// Only the JSON boolean true marks an upload; false, null and the string "true" leave the connect
// and receive time-outs in place.
TEST(UploadTimeout, OnlyUploadsLoseTheirTimeouts)
{
    struct Case {
        nlohmann::json isUpload;
        bool timeouts;
    };
    const Case cases[] = {{true, false}, {false, true}, {nullptr, true}, {"true", true}};
    for (const auto &c : cases) {
        http::HttpClient client;
        client.addInterceptor(std::make_shared<UploadTimeoutInterceptor>());
        auto probe = std::make_shared<OptionsProbe>();
        // Interceptors see a request in the order they were added, so the probe gets the options
        // as the upload interceptor left them.
        client.addInterceptor(probe);
        http::RequestOptions options;
        options.baseUrl = "http://127.0.0.1:1";
        options.path = "/x";
        options.extra["isUpload"] = c.isUpload;
        // The send is expected to fail for want of a server; the probe has copied the options by
        // then.
        EXPECT_THROW(runTask(client.send(options, test::scope())), http::HttpError);
        ASSERT_TRUE(probe->seen);
        EXPECT_EQ(probe->seen->connectTimeout.has_value(), c.timeouts) << c.isUpload;
        EXPECT_EQ(probe->seen->receiveTimeout.has_value(), c.timeouts) << c.isUpload;
        EXPECT_FALSE(probe->seen->sendTimeout.has_value());
    }
}

TEST(SecuritySchemes, AddNothingWithoutCredentials)
{
    http::RequestOptions options;
    // nlohmann reads each inner list of string-first pairs as an object, so this is an array of
    // two requirements: a bearer token named jwt and an API key named key.
    options.extra["secure"] = nlohmann::json::array(
        {{{"type", "http"}, {"scheme", "Bearer"}, {"name", "jwt"}},
         {{"type", "apiKey"}, {"name", "key"}, {"keyName", "X-Key"}, {"where", "header"}}});
    for (auto scheme : {SecuritySchemeInterceptor::Scheme::OAuth, SecuritySchemeInterceptor::Scheme::Basic,
                        SecuritySchemeInterceptor::Scheme::Bearer, SecuritySchemeInterceptor::Scheme::ApiKey}) {
        SecuritySchemeInterceptor interceptor(scheme);
        const http::RequestStep step = runTask(interceptor.onRequest(options));
        EXPECT_TRUE(step.options.headers.empty());
        EXPECT_TRUE(step.options.query.empty());
    }
    SecuritySchemeInterceptor bearer(SecuritySchemeInterceptor::Scheme::Bearer);
    // The name is the one in the bearer requirement above, so the token abc is found for it and
    // goes out as "Bearer abc".
    bearer.setToken("jwt", "abc");
    EXPECT_EQ(runTask(bearer.onRequest(options)).options.headers.value("Authorization"), "Bearer abc");
}

namespace {

/// Stands in for the crash reporter: records the failures it sees, before anything maps them.
class FailedRequestRecorder : public http::Interceptor {
public:
    std::vector<std::pair<http::ErrorKind, std::optional<int>>> seen;
    QCoro::Task<http::ErrorStep> onError(http::HttpErrorPtr error) override
    {
        // Read before the next line moves the error on; the status stays empty when no response
        // came.
        seen.emplace_back(error->kind(), error->response() ? error->response()->statusCode : std::nullopt);
        co_return http::ErrorStep::next(std::move(error));
    }
};

}  // namespace

TEST(ClientProviders, FailedRequestReporterStandsFirst)
{
    CoreApiBackend backend;
    CannedResponse failure;
    failure.status = 500;
    failure.body = R"({"messageKey":"operation_failed"})";
    backend.setResponse("GET", "/spaces", failure);
    test::FakeShell shell;
    auto recorder = std::make_shared<FailedRequestRecorder>();
    // Set before the client is built, since createApiClient takes the reporter from the services
    // and puts it first.
    shell.services.failedRequestReporter = recorder;
    const auto client = createApiClient({backend.baseUrl(), kUserAgent}, shell.services);
    EXPECT_EQ(client->httpClient()->interceptors().front(), recorder);
    EXPECT_THROW(runTask(createSpacesApi(*client).listSpaces(test::scope())), ApiException);
    ASSERT_EQ(recorder->seen.size(), 1u);
    EXPECT_EQ(recorder->seen[0].first, http::ErrorKind::BadResponse);  // seen before the error interceptor maps it
    EXPECT_EQ(recorder->seen[0].second, 500);
}

#include "moc_fakes.cpp"
