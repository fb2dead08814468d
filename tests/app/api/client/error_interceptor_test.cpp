/*
 * Checks how failed requests come out of the API client: which exception the caller gets, and
 * whether the failure also starts a sign-out, reports a connection error or writes a log line.
 * Calls go through a real client to a local backend with canned answers, and the fakes in the
 * shell count the side effects. failureOf turns the thrown exception into a plain value that can
 * be compared with a table. The later tests cover what depends on timing or repetition: an
 * unreachable server, a time-out, a cancel and several 401 answers at once.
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

#include <QTimer>

using namespace dorvo::api;
namespace http = dorvo::http;
using dorvo::test::CannedResponse;
using dorvo::test::CoreApiBackend;
using dorvo::test::runTask;

namespace {

const QString kUserAgent = QStringLiteral("dorvo AI/1.0.0+1 (Unknown Device)");
// Compared as a whole string with what the logger received, so rewording the client's message
// means changing it here too.
const QString kConnectionLine = QStringLiteral("Connection Error Detected: Updating connectionErrorProvider state.");

// Names the catch clause in failureOf that took the exception, which makes the exception type
// comparable as a value.
enum class Outcome { Api, NotFound, Insufficient, Http };

struct Failure {
    Outcome outcome = Outcome::Http;
    http::ErrorKind kind = http::ErrorKind::Unknown;
    std::string key;
    std::string fallback;
    // Stays empty when no response arrived, as with a dropped connection.
    std::optional<int> status;
};

// Runs the call to its end and flattens the exception into a Failure. C++ tries handlers from top
// to bottom, so the two specific types stand before ApiException; a handler for a base class
// placed first would take them.
Failure failureOf(http::ScopedTask<ApiResponse<std::vector<SpaceDto>>> task)
{
    try {
        runTask(std::move(task));
    } catch (const NotFoundApiException &e) {
        return {Outcome::NotFound, e.kind(), e.messageKey(), e.messageFallback(), e.statusCode()};
    } catch (const InsufficientPermissionException &e) {
        return {Outcome::Insufficient, e.kind(), e.messageKey(), e.messageFallback(), e.statusCode()};
    } catch (const ApiException &e) {
        return {Outcome::Api, e.kind(), e.messageKey(), e.messageFallback(), e.statusCode()};
    } catch (const http::HttpError &e) {
        // HttpError has no message key, so key and fallback stay empty. The response can be
        // missing, hence the check before its status is read.
        return {Outcome::Http, e.kind(), {}, {}, e.response() ? e.response()->statusCode : std::nullopt};
    }
    // Reached only when the call succeeded. Throwing keeps a success from being mistaken for a
    // default Failure.
    throw std::runtime_error("the call did not fail");
}

// Builds a canned answer with a JSON content type by default. The cases with an empty body pass ""
// for the type as well.
CannedResponse answer(int status, std::string body, std::string contentType = "application/json")
{
    CannedResponse canned;
    canned.status = status;
    canned.body = std::move(body);
    canned.contentType = std::move(contentType);
    return canned;
}

}  // namespace

TEST(ErrorInterceptor, ErrorAnswersByCase)
{
    struct Case {
        const char *name;
        CannedResponse canned;
        Failure expected;
        // Expected side effects of this one call: sign-outs started, connection errors reported
        // and, below, the exact log lines. An empty list means the case must log nothing.
        int logouts;
        int reports;
        std::vector<QString> logLines;
    };
    const auto redirect = CannedResponse::redirectTo("/elsewhere");
    const auto dropped = CannedResponse::droppedConnection();
    const QString badStatus = QStringLiteral("QtNetwork: The request failed with the status code %1.");
    // The body weighs more than the status: a JSON object gives an API exception without side
    // effects, so 401 with a key starts no sign-out and 503 with a key reports no connection
    // error. Without such a body, 401 signs out, 503 counts as a connection error although its
    // kind is BadResponse, and 400 is only logged. 404 becomes NotFound in both forms and replaces
    // the server's key, so "space_not_found" is expected as "not_found". An empty object falls
    // back to "unknown_error".
    const std::vector<Case> cases = {
        {"401 with key", answer(401, R"({"messageKey":"user_not_found"})"),
         {Outcome::Api, http::ErrorKind::Unknown, "user_not_found", "An unknown error occurred", 401}, 0, 0, {}},
        {"401 empty", answer(401, "", ""), {Outcome::Http, http::ErrorKind::BadResponse, {}, {}, 401}, 1, 0, {}},
        {"401 text", answer(401, "Unauthorized", "text/plain"), {Outcome::Http, http::ErrorKind::BadResponse, {}, {}, 401}, 1, 0, {}},
        {"404 with key", answer(404, R"({"messageKey":"space_not_found","messageFallback":"No space"})"),
         {Outcome::NotFound, http::ErrorKind::Unknown, "not_found", "Api resource not found", 404}, 0, 0, {}},
        {"404 empty", answer(404, "", ""), {Outcome::NotFound, http::ErrorKind::Unknown, "not_found", "Api resource not found", 404}, 0, 0, {}},
        {"403 permission", answer(403, R"({"messageKey":"user_insufficient_permission"})"),
         {Outcome::Insufficient, http::ErrorKind::Unknown, "user_insufficient_permission", "An unknown error occurred", 403}, 0, 0, {}},
        {"500 empty object", answer(500, "{}"), {Outcome::Api, http::ErrorKind::Unknown, "unknown_error", "An unknown error occurred", 500}, 0, 0, {}},
        {"422 key and fallback", answer(422, R"({"messageFallback":"Bad","messageKey":"invalid_resource_type"})"),
         {Outcome::Api, http::ErrorKind::Unknown, "invalid_resource_type", "Bad", 422}, 0, 0, {}},
        {"503 text", answer(503, "down", "text/plain"), {Outcome::Http, http::ErrorKind::BadResponse, {}, {}, 503}, 0, 1, {kConnectionLine}},
        {"503 empty", answer(503, "", ""), {Outcome::Http, http::ErrorKind::BadResponse, {}, {}, 503}, 0, 1, {kConnectionLine}},
        {"503 with key", answer(503, R"({"messageKey":"operation_failed"})"),
         {Outcome::Api, http::ErrorKind::Unknown, "operation_failed", "An unknown error occurred", 503}, 0, 0, {}},
        {"400 text", answer(400, "nope", "text/plain"), {Outcome::Http, http::ErrorKind::BadResponse, {}, {}, 400}, 0, 0, {badStatus.arg(400)}},
        {"redirect", redirect, {Outcome::Http, http::ErrorKind::BadResponse, {}, {}, 302}, 0, 0, {badStatus.arg(302)}},
        {"unreadable body", answer(200, "{broken"), {Outcome::Http, http::ErrorKind::Unknown, {}, {}, 200}, 0, 0,
         {QStringLiteral("QtNetwork: The response body could not be read.")}},
        {"dropped", dropped, {Outcome::Http, http::ErrorKind::ConnectionError, {}, {}, std::nullopt}, 0, 1, {kConnectionLine}},
    };
    CoreApiBackend backend;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new shell for each case starts the counters and the log at zero, so the expected
        // numbers do not add up across cases.
        test::FakeShell shell;
        const auto client = createApiClient({backend.baseUrl(), kUserAgent}, shell.services);
        backend.clear();
        backend.setResponse("GET", "/spaces", c.canned);
        const Failure failure = failureOf(createSpacesApi(*client).listSpaces(test::scope()));
        EXPECT_EQ(failure.outcome, c.expected.outcome);
        EXPECT_EQ(failure.kind, c.expected.kind);
        EXPECT_EQ(failure.key, c.expected.key);
        EXPECT_EQ(failure.fallback, c.expected.fallback);
        EXPECT_EQ(failure.status, c.expected.status);
        EXPECT_EQ(shell.session->logouts, c.logouts);
        EXPECT_EQ(shell.connectionErrors->reports, c.reports);
        EXPECT_EQ(shell.logger->lines, c.logLines);
        // One request means that the failure was not retried and that the 302 was not followed to
        // /elsewhere.
        EXPECT_EQ(backend.requests().size(), 1u);
        // The error text attached to a log line must not contain the access token.
        for (const auto &text : shell.logger->errorTexts)
            EXPECT_EQ(text.find("token-1"), std::string::npos);
    }
}

TEST(ErrorInterceptor, ConnectionFailuresKeepTheFirstState)
{
    test::FakeShell shell;
    // Port 1 on the loopback address stands for a server that refuses connections, so no backend
    // is needed.
    const auto client = createApiClient({QStringLiteral("http://127.0.0.1:1"), kUserAgent}, shell.services);
    for (int i = 0; i < 2; ++i) {
        const Failure failure = failureOf(createSpacesApi(*client).listSpaces(test::scope()));
        EXPECT_EQ(failure.kind, http::ErrorKind::ConnectionError);
    }
    // Both failures are reported; keeping just the first state is done by the reporter, not by the
    // client.
    EXPECT_EQ(shell.connectionErrors->reports, 2);
    ASSERT_TRUE(shell.connectionErrors->stored);
    EXPECT_EQ(shell.connectionErrors->stored->stackTrace(), "at GET /spaces");
    EXPECT_EQ(shell.logger->lines, (std::vector<QString>{kConnectionLine, kConnectionLine}));
}

TEST(ErrorInterceptor, TimeoutIsLoggedAndCancelIsSilent)
{
    CoreApiBackend backend;
    // The answer takes 600 ms and the request below waits 150 ms, so the time-out fires well
    // before the answer is due.
    const auto slow = CannedResponse::afterDelay(std::chrono::milliseconds(600));
    backend.setResponse("GET", "/spaces", slow);
    test::FakeShell shell;
    const auto client = createApiClient({backend.baseUrl(), kUserAgent}, shell.services);

    http::RequestOptions options;
    options.path = "/spaces";
    options.receiveTimeout = std::chrono::milliseconds(150);
    try {
        // Sent through the HTTP client directly because the receive time-out is set on the request
        // options, which listSpaces does not take here.
        runTask(client->httpClient()->send(options, test::scope()));
        FAIL() << "expected a time-out";
    } catch (const http::HttpError &error) {
        EXPECT_EQ(error.kind(), http::ErrorKind::ReceiveTimeout);
    }
    // A time-out is logged but, unlike a refused or dropped connection, does not count as a
    // connection error.
    EXPECT_EQ(shell.connectionErrors->reports, 0);
    EXPECT_EQ(shell.logger->lines, (std::vector<QString>{QStringLiteral("QtNetwork: The request timed out.")}));

    // A cancel reaching the error handlers (a stream's own cancel) is not logged.
    shell.logger->lines.clear();
    ErrorInterceptor interceptor(shell.services);
    http::RequestOptions spaces;
    spaces.path = QStringLiteral("/spaces");
    const auto cancelled = std::make_shared<http::HttpError>(http::ErrorKind::Cancelled, spaces);
    // The handler is called directly with a made-up cancel. A false stop lets the error pass on to
    // whatever comes next.
    EXPECT_FALSE(runTask(interceptor.onError(cancelled)).stop);
    // The end of a request's scope reaches no error handler at all: nobody waits for its outcome.
    {
        // Locals are destroyed in reverse order, so pending goes first and the scope ends after
        // it, while the 600 ms answer is still outstanding.
        http::RequestScope scope;
        auto pending = client->httpClient()->send(spaces, scope);
        ASSERT_TRUE(dorvo::test::waitUntil([&] { return !backend.requests().empty(); }));
        EXPECT_EQ(scope.runningRequests(), 1);
    }
    // The aborted reply finishes on a later turn of the event loop.
    dorvo::test::waitUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_TRUE(shell.logger->lines.empty());
    EXPECT_EQ(shell.connectionErrors->reports, 0);
}

TEST(ErrorInterceptor, ABurstOf401sStartsOneSignOut)
{
    CoreApiBackend backend;
    // The 50 ms delay keeps the answers back until all three requests are under way, so none of
    // them is sent after the sign-out began.
    const auto unauthorized = CannedResponse::afterDelay(std::chrono::milliseconds(50), answer(401, "", ""));
    backend.setResponse("GET", "/spaces", unauthorized);
    test::FakeShell shell;
    const auto client = createApiClient({backend.baseUrl(), kUserAgent}, shell.services);
    const SpacesApi api = createSpacesApi(*client);
    auto first = api.listSpaces(test::scope());
    auto second = api.listSpaces(test::scope());
    auto third = api.listSpaces(test::scope());
    for (auto *task : {&first, &second, &third})
        EXPECT_EQ(failureOf(std::move(*task)).status, 401);
    // Three 401 answers lead to a single startLogout, because the requests were already running
    // when the first one triggered it.
    EXPECT_EQ(shell.session->logouts, 1);

    // A request sent after that sign-out began may start the next one.
    EXPECT_EQ(failureOf(api.listSpaces(test::scope())).status, 401);
    // The fake only counts sign-outs and keeps its token, so the fourth request goes out as before
    // and raises the count from 1 to 2.
    EXPECT_EQ(shell.session->logouts, 2);
}
