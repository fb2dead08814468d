/*
 * Drives HttpClient against a local backend that answers with canned responses and records what it
 * receives. The fixture owns the backend and the request scope; a test builds a client, runs its
 * send task to the end with runTask, and then checks the decoded response or the thrown HttpError.
 * Tracing interceptors write into one list owned by the test, which shows the order of the
 * handlers and where a rejection ends the chain. The recorded requests show what really went over
 * the wire.
 */
#include "dorvo/http/http_client.h"
#include "dorvo/test/core_api_backend.h"
#include "dorvo/test/run_task.h"

#include <gtest/gtest.h>

#include <memory>

using namespace dorvo::http;
using dorvo::test::CannedResponse;
using dorvo::test::CoreApiBackend;
using dorvo::test::runTask;

namespace {

/// Records the order in which handlers ran; can reject at a chosen step.
class TracingInterceptor : public Interceptor {
public:
    TracingInterceptor(std::string name, std::vector<std::string> &trace, bool rejectRequest = false,
                       bool rejectError = false)
        : m_name(std::move(name)), m_trace(trace), m_rejectRequest(rejectRequest), m_rejectError(rejectError) {}

    // The rejection carries the interceptor's name as its cause, so a test can tell which one
    // refused. Otherwise the name is appended to what earlier interceptors left in X-Trace: "a"
    // followed by "b" sends "ab", which proves that changed options travel down the chain.
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override
    {
        m_trace.push_back(m_name + ":request");
        if (m_rejectRequest)
            co_return RequestStep::reject(std::make_shared<HttpError>(ErrorKind::Unknown, options, std::nullopt, m_name));
        options.headers.set("X-Trace", options.headers.value("X-Trace").value_or("") + QByteArray::fromStdString(m_name));
        co_return RequestStep::next(std::move(options));
    }
    QCoro::Task<ResponseStep> onResponse(Response response) override
    {
        m_trace.push_back(m_name + ":response");
        co_return ResponseStep::next(std::move(response));
    }
    // Both results leave the request failed; they differ in whether later interceptors see the
    // error. reject ends the chain here, next hands the error on.
    QCoro::Task<ErrorStep> onError(HttpErrorPtr error) override
    {
        m_trace.push_back(m_name + ":error");
        co_return m_rejectError ? ErrorStep::reject(std::move(error)) : ErrorStep::next(std::move(error));
    }

private:
    std::string m_name;
    // Held by reference so that several interceptors fill one list in running order. The vector
    // must outlive every request that uses the interceptor, also one that outlives its client.
    std::vector<std::string> &m_trace;
    bool m_rejectRequest;
    bool m_rejectError;
};

// GoogleTest builds a new fixture for each test, so canned responses and recorded requests do not
// carry over from one test to the next.
class HttpClientTest : public ::testing::Test {
protected:
    HttpClient makeClient(BaseOptions options = {})
    {
        HttpClient client(std::move(options));
        client.setBaseUrl(backend.baseUrl());
        return client;
    }

    // Starting point for the other methods too: tests overwrite the method and add a body where
    // they need one.
    static RequestOptions get(const QString &path)
    {
        RequestOptions options;
        options.method = "GET";
        options.path = path;
        return options;
    }

    // Returns a copy of the error, so it can be examined after the catch block has ended. Other
    // exception types pass through, and a run that succeeds throws as well, so a missing failure
    // cannot go unnoticed.
    template <typename Fn>
    static HttpError failureOf(Fn &&run)
    {
        try {
            run();
        } catch (const HttpError &error) {
            return error;
        }
        throw std::runtime_error("the request did not fail");
    }

    CoreApiBackend backend;
    RequestScope scope;
};

}  // namespace

TEST_F(HttpClientTest, SendsBaseHeadersAndJoinsBaseUrlPrefix)
{
    BaseOptions options;
    options.headers.set("User-Agent", "dorvo AI/1.4.0+57 (Unknown Device)");
    HttpClient client(options);
    client.setBaseUrl(backend.baseUrl() + "/api/v1");
    EXPECT_THROW(runTask(client.send(get("/chat/settings"), scope)), HttpError);  // unknown route below the prefix: 404
    const auto requests = backend.requests();
    // The 404 still counts as a request that reached the backend, which is enough to check its
    // path and headers.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api/v1/chat/settings");
    EXPECT_EQ(requests[0].header("User-Agent"), "dorvo AI/1.4.0+57 (Unknown Device)");
    EXPECT_FALSE(requests[0].hasHeader("Cookie"));
}

TEST_F(HttpClientTest, DecodesBodiesByContentType)
{
    struct Case {
        const char *contentType;
        const char *body;
        nlohmann::ordered_json data;
        bool text;
    };
    // An empty body depends on the content type: as JSON it decodes to null and is not text, while
    // without a content type it is the empty text.
    const Case cases[] = {
        {"application/json", R"({"b":1,"a":[true]})", nlohmann::ordered_json::parse(R"({"b":1,"a":[true]})"), false},
        {"application/problem+json", "[1,2]", nlohmann::ordered_json::array({1, 2}), false},
        {"application/json", "", nullptr, false},
        {"text/plain", "plain words", "plain words", true},
        {"", "", "", true},
    };
    HttpClient client = makeClient();
    for (const auto &c : cases) {
        CannedResponse canned;
        canned.contentType = c.contentType;
        canned.body = c.body;
        backend.setResponse("GET", "/chat/settings", canned);
        const Response response = runTask(client.send(get("/chat/settings"), scope));
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.data, c.data) << c.contentType << ' ' << c.body;
        EXPECT_EQ(response.dataIsText, c.text) << c.contentType;
        EXPECT_TRUE(response.redirects.empty());
    }
    // Key order of a JSON body survives decoding.
    CannedResponse ordered;
    // The keys are out of alphabetical order on purpose: a sorting JSON type would give "a" first.
    ordered.body = R"({"z":1,"a":2})";
    backend.setResponse("GET", "/chat/settings", ordered);
    EXPECT_EQ(runTask(client.send(get("/chat/settings"), scope)).data.begin().key(), "z");
}

TEST_F(HttpClientTest, SendsJsonTextAndNoBody)
{
    HttpClient client = makeClient();
    RequestOptions json = get("/spaces");
    json.method = "POST";
    json.contentType = "application/json";
    // Two pairs that start with a string make a JSON object, and ordered_json keeps them as
    // written. The exact body text compared below relies on that, since sorting would put
    // accessPermissions before name.
    json.body = nlohmann::ordered_json{{"name", "Team"}, {"accessPermissions", nlohmann::ordered_json::array()}};
    runTask(client.send(json, scope));

    RequestOptions text = get("/chat/threads/t1/title");
    text.method = "PUT";
    text.contentType = "application/json";
    // A string body goes out byte for byte, without JSON quoting or escaping, even though the
    // content type says JSON.
    text.body = std::string("Say \"hi\" ü");
    runTask(client.send(text, scope));

    RequestOptions bare = get("/subscription/reactivate");
    bare.method = "POST";
    runTask(client.send(bare, scope));
    RequestOptions remove = get("/spaces/s1");
    remove.method = "DELETE";
    runTask(client.send(remove, scope));

    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].body, R"({"name":"Team","accessPermissions":[]})");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[1].body, "Say \"hi\" ü");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
    // The POST and the DELETE without a body, which must not announce a content type either.
    for (int i : {2, 3}) {
        EXPECT_EQ(requests[i].body, "") << requests[i].method;
        EXPECT_FALSE(requests[i].hasHeader("Content-Type")) << requests[i].method;
    }
}

TEST_F(HttpClientTest, RunsHandlersInChainOrder)
{
    std::vector<std::string> trace;
    HttpClient client = makeClient();
    client.addInterceptor(std::make_shared<TracingInterceptor>("a", trace));
    client.addInterceptor(std::make_shared<TracingInterceptor>("b", trace));
    runTask(client.send(get("/spaces"), scope));
    // Response handlers run in the order of adding, like the request handlers, and not in reverse.
    EXPECT_EQ(trace, (std::vector<std::string>{"a:request", "b:request", "a:response", "b:response"}));
    EXPECT_EQ(backend.requests().back().header("X-Trace"), "ab");

    trace.clear();
    // An error status takes the error handlers instead of the response handlers, again in the
    // order of adding.
    EXPECT_THROW(runTask(client.send(get("/missing"), scope)), HttpError);
    EXPECT_EQ(trace, (std::vector<std::string>{"a:request", "b:request", "a:error", "b:error"}));
}

TEST_F(HttpClientTest, RejectStopsTheChain)
{
    std::vector<std::string> trace;
    HttpClient errorStops = makeClient();
    errorStops.addInterceptor(std::make_shared<TracingInterceptor>("a", trace, false, true));
    errorStops.addInterceptor(std::make_shared<TracingInterceptor>("b", trace));
    EXPECT_THROW(runTask(errorStops.send(get("/missing"), scope)), HttpError);
    EXPECT_EQ(trace, (std::vector<std::string>{"a:request", "b:request", "a:error"}));

    trace.clear();
    // Forgets the request the first client sent, so that the empty list checked at the end speaks
    // for the second client alone.
    backend.clear();
    HttpClient requestStops = makeClient();
    requestStops.addInterceptor(std::make_shared<TracingInterceptor>("a", trace, true));
    requestStops.addInterceptor(std::make_shared<TracingInterceptor>("b", trace));
    const HttpError error = failureOf([&] { runTask(requestStops.send(get("/spaces"), scope)); });
    EXPECT_EQ(error.cause(), "a");
    EXPECT_EQ(trace, (std::vector<std::string>{"a:request"}));  // no later handler, no error handler
    EXPECT_TRUE(backend.requests().empty());                     // nothing was sent
}

TEST_F(HttpClientTest, FailuresByKind)
{
    // A status of nullopt stands for an error that carries no response at all.
    struct Case {
        const char *name;
        CannedResponse canned;
        ErrorKind kind;
        std::optional<int> status;
    };
    const auto redirect = CannedResponse::redirectTo("/spaces");
    CannedResponse serverError;
    serverError.status = 500;
    serverError.body = R"({"messageKey":"operation_failed"})";
    CannedResponse unreadable;
    // The status is 200 but the body does not parse, so the error is of kind Unknown and still
    // keeps the response with its status.
    unreadable.body = "{not json";
    const auto dropped = CannedResponse::droppedConnection();
    const auto slowHeaders = CannedResponse::afterDelay(std::chrono::milliseconds(800));
    const auto slowBody = CannedResponse::inPieces(std::string(16, 'x'), std::chrono::milliseconds(400));
    const Case cases[] = {
        {"redirect", redirect, ErrorKind::BadResponse, 302},
        {"server error", serverError, ErrorKind::BadResponse, 500},
        {"unreadable body", unreadable, ErrorKind::Unknown, 200},
        {"dropped", dropped, ErrorKind::ConnectionError, std::nullopt},
        {"slow headers", slowHeaders, ErrorKind::ReceiveTimeout, std::nullopt},
        {"slow body", slowBody, ErrorKind::ReceiveTimeout, std::nullopt},
    };
    BaseOptions options;
    // Shorter than both slow cases: 800 ms before the headers and 400 ms between pieces of the
    // body each exceed 200 ms. Raising this limit past either value would turn that case into a
    // success.
    options.receiveTimeout = std::chrono::milliseconds(200);
    HttpClient client = makeClient(options);
    for (const auto &c : cases) {
        backend.clear();
        backend.setResponse("GET", "/spaces", c.canned);
        SCOPED_TRACE(c.name);
        const HttpError error = failureOf([&] { runTask(client.send(get("/spaces"), scope)); });
        EXPECT_EQ(error.kind(), c.kind) << c.name;
        // An error without a response compares as nullopt, so one check covers both sorts of
        // failure.
        EXPECT_EQ(error.response() ? error.response()->statusCode : std::nullopt, c.status) << c.name;
        EXPECT_EQ(backend.requests().size(), 1u) << c.name << ": redirects are never followed";
    }
    // The loop ended with another canned response, so the server error is set again to check that
    // the body of a failed request is decoded too.
    backend.setResponse("GET", "/spaces", serverError);
    const HttpError bad = failureOf([&] { runTask(client.send(get("/spaces"), scope)); });
    ASSERT_TRUE(bad.response());
    EXPECT_EQ(bad.response()->data["messageKey"], "operation_failed");
}

TEST_F(HttpClientTest, ConnectionRefusedIsATransportFailure)
{
    HttpClient client;
    // Bypasses the fixture's backend and expects nothing to listen on this loopback port, so the
    // connection itself fails and there is no response to attach.
    client.setBaseUrl("http://127.0.0.1:1");
    const HttpError error = failureOf([&] { runTask(client.send(get("/spaces"), scope)); });
    EXPECT_EQ(error.kind(), ErrorKind::ConnectionError);
    EXPECT_TRUE(error.isTransportFailure());
    EXPECT_FALSE(error.response());
}

TEST_F(HttpClientTest, RequestsOfADroppedClientFinish)
{
    CannedResponse list;
    list.body = "[]";
    // The delay keeps the answer from arriving before the client is destroyed.
    const auto slow = CannedResponse::afterDelay(std::chrono::milliseconds(100), list);
    backend.setResponse("GET", "/spaces", slow);
    // Declared before the client and the task, so it is still there when the interceptor writes to
    // it after the client has gone.
    std::vector<std::string> trace;
    auto client = std::make_unique<HttpClient>();
    client->setBaseUrl(backend.baseUrl());
    client->addInterceptor(std::make_shared<TracingInterceptor>("a", trace));
    auto task = client->send(get("/spaces"), scope);
    // The task has been created but not yet run to its end. From here on it must hold by itself
    // whatever the request needs, including the interceptors.
    client.reset();
    EXPECT_EQ(runTask(std::move(task)).data, nlohmann::ordered_json::array());
    // The last entry proves that the interceptor chain ran to its end without the client, not just
    // that the data arrived.
    EXPECT_EQ(trace.back(), "a:response");
}
