/*
 * Checks what the typed endpoint calls send and what they return or throw for good, empty and
 * unreadable answers. A test typically sets a canned response with answer(), runs a call through
 * the fixture's client, and compares the result with golden JSON or takes the error from
 * failure(). gtest builds the fixture anew for each test, so no canned answer, recorded request or
 * session count carries over; within one test a canned answer is replaced by the next one for the
 * same route.
 */
#include "dorvo/api.h"
#include "dorvo/api/client/api_client.h"
#include "dorvo/api/client/endpoints.h"
#include "endpoint_invoke.h"
#include "dorvo/test/core_api_backend.h"
#include "dorvo/api/client/api_exception.h"
#include "dorvo/test/run_task.h"
#include "fakes.h"
#include "golden_values.h"

#include <gtest/gtest.h>

using namespace dorvo::api;
namespace http = dorvo::http;
using dorvo::test::CannedResponse;
using dorvo::test::CoreApiBackend;
using dorvo::test::runTask;

namespace {

class EndpointResults : public ::testing::Test {
protected:
    void answer(const std::string &method, const std::string &route, std::string body,
                std::string contentType = "application/json", int status = 200)
    {
        CannedResponse canned;
        canned.status = status;
        canned.body = std::move(body);
        canned.contentType = std::move(contentType);
        backend.setResponse(method, route, canned);
    }

    // Runs a call that must fail and hands its HttpError back by value. Success or an ApiException
    // is raised as a runtime_error, which gtest reports as a failed test; FAIL() cannot be used
    // here because it needs a function returning void.
    template <typename T>
    http::HttpError failure(http::ScopedTask<T> task)
    {
        try {
            runTask(std::move(task));
        } catch (const ApiException &) {
            throw std::runtime_error("an API exception where an HTTP-client error was expected");
        } catch (const http::HttpError &error) {
            return error;
        }
        throw std::runtime_error("the call did not fail");
    }

    // Must stay above client: members are initialised in order of declaration, and the client's
    // initialiser reads backend.baseUrl() and shell.services. They are destroyed in reverse, so
    // the client goes first.
    CoreApiBackend backend;
    test::FakeShell shell;
    test::GoldenValues golden;
    std::shared_ptr<ApiClient> client =
        createApiClient({backend.baseUrl(), QStringLiteral("dorvo AI/1.0.0+1 (Unknown Device)")}, shell.services);
};

}  // namespace

// Three answers are told apart: a filled list gives its elements, [] gives data that is present
// but empty, and an empty JSON body gives no data at all.
TEST_F(EndpointResults, ListsReadInOrderEmptyOrAbsent)
{
    const auto api = ChatApi::create(*client);
    const auto history = golden.list("ChatMessageDto");
    answer("GET", "/chat/threads/{chatThreadId}/history", history.dump());
    const auto full = runTask(api.getChatThreadHistory(test::scope(), "t1"));
    ASSERT_TRUE(full.data);
    ASSERT_EQ(full.data->size(), history.size());
    EXPECT_EQ(apiJsonSerializers().serialize(full.data->front()).dump(), history.front().dump());
    EXPECT_EQ(full.statusCode, 200);

    answer("GET", "/chat/threads/{chatThreadId}/history", "[]");
    const auto empty = runTask(api.getChatThreadHistory(test::scope(), "t1"));
    ASSERT_TRUE(empty.data);
    EXPECT_TRUE(empty.data->empty());

    answer("GET", "/chat/threads/{chatThreadId}/history", "");
    EXPECT_FALSE(runTask(api.getChatThreadHistory(test::scope(), "t1")).data.has_value());
}

// Full and limited tools may share one list, but a single element of unknown type fails the whole
// call rather than being left out.
TEST_F(EndpointResults, MixedToolListAndOneBadElement)
{
    const auto full = golden.json("HttpToolFullDto");
    const auto limited = golden.json("HttpToolLimitedDto");
    answer("GET", "/http-tools", nlohmann::ordered_json::array({limited, full}).dump());
    const auto tools = runTask(createHttpToolsApi(*client).listHttpTools(test::scope()));
    ASSERT_TRUE(tools.data);
    ASSERT_EQ(tools.data->size(), 2u);
    EXPECT_EQ(apiJsonSerializers().serialize(tools.data->at(0)).dump(), limited.dump());

    auto odd = full;
    odd["type"] = "PARTIAL";
    answer("GET", "/http-tools", nlohmann::ordered_json::array({full, odd}).dump());
    const http::HttpError error = failure(createHttpToolsApi(*client).listHttpTools(test::scope()));
    EXPECT_EQ(error.kind(), http::ErrorKind::Unknown);
    // The exchange itself succeeded, so the error still carries the 200 response whose body could
    // not be read.
    ASSERT_TRUE(error.response());
    EXPECT_EQ(error.response()->statusCode, 200);
    EXPECT_TRUE(shell.logger->lines.empty());  // reading happens after the interceptors
}

TEST_F(EndpointResults, UnreadableSuccessBodiesFailAsUnknown)
{
    struct Case {
        const char *body;
        const char *contentType;
    };
    const Case cases[] = {
        {"", "text/plain"},                 // empty text cannot be a ChatThreadDto
        {R"({"unexpected":true})", "application/json"},
        {"[1,2]", "application/json"},
    };
    for (const auto &c : cases) {
        answer("GET", "/chat/threads/{chatThreadId}", c.body, c.contentType);
        const http::HttpError error = failure(ChatApi::create(*client).getChatThread(test::scope(), "t1"));
        EXPECT_EQ(error.kind(), http::ErrorKind::Unknown) << c.body;
        ASSERT_TRUE(error.response()) << c.body;
        EXPECT_EQ(error.response()->statusCode, 200);
        EXPECT_TRUE(error.response()->headers.contains("Content-Type"));
    }
    // The same empty body that failed as text/plain above is accepted as JSON and read as no data:
    // the content type decides.
    answer("GET", "/chat/threads/{chatThreadId}", "", "application/json");
    EXPECT_FALSE(runTask(ChatApi::create(*client).getChatThread(test::scope(), "t1")).data.has_value());
}

// A call without a result does not need a readable body, so neither invalid JSON nor unexpected
// fields matter and the status passes through: 202 as set, 200 by default.
TEST_F(EndpointResults, MethodsWithoutResultIgnoreTheBody)
{
    answer("DELETE", "/resources/{resourceId}", "not json at all", "text/plain", 202);
    EXPECT_EQ(runTask(createResourcesApi(*client).deleteResource(test::scope(), "r1")).statusCode, 202);
    answer("POST", "/resources/{fileId}/retry-indexing", R"({"anything":[1]})");
    EXPECT_EQ(runTask(createResourcesApi(*client).retryIndexing(test::scope(), "f1")).statusCode, 200);
}

TEST_F(EndpointResults, PathValuesCannotLeaveTheirSegment)
{
    // URLs cannot carry an encoded dot segment (it is decoded and then resolved), so a path value
    // of only dots is refused before anything is sent.
    for (const char *id : {".", ".."}) {
        EXPECT_THROW(runTask(createFocusRoomsApi(*client).deleteFocusRoom(test::scope(), id)), std::invalid_argument) << id;
    }
    EXPECT_TRUE(backend.requests().empty());
    // Sent raw, such values could add segments, start a query or fragment, or be decoded into a
    // dot; encoded, they reach the same route as one parameter.
    for (const char *id : {"../x", "a/..", "a?b=c", "a#b", "%2e", "x y"}) {
        backend.clear();
        runTask(createFocusRoomsApi(*client).deleteFocusRoom(test::scope(), id));
        const auto request = backend.requests().at(0);
        EXPECT_EQ(request.route, "/focus-rooms/{focusRoomId}") << id;
        EXPECT_EQ(request.target.find('?'), std::string::npos) << id;
        // The backend keeps the parameter encoded, so it is compared with the encoder's output and
        // not with the id.
        EXPECT_EQ(request.pathParams.at("focusRoomId"), http::encodePathSegment(id).toStdString());
    }
}

TEST_F(EndpointResults, RequestsCarryOnlySecureExtraAndNoHeadersOfTheirOwn)
{
    const auto response = runTask(createSpacesApi(*client).deleteSpace(test::scope(), "s1"));
    EXPECT_EQ(response.options.extra.size(), 1u);
    // An empty list gives the security-scheme interceptors nothing to act on, so the bearer token
    // below comes from the authentication interceptor.
    EXPECT_EQ(response.options.extra.at("secure"), nlohmann::json::array());
    // Only what the client and its interceptors add: the user agent and the bearer token.
    std::vector<std::string> names;
    for (const auto &[name, value] : response.options.headers.entries())
        names.push_back(name.toStdString());
    // Comparing whole vectors also fixes the order and rules out repeated headers.
    EXPECT_EQ(names, (std::vector<std::string>{"User-Agent", "Authorization"}));
}

TEST_F(EndpointResults, OneOfResultsKeepTheirMember)
{
    const auto &cases = golden.cases("SubscriptionNextPeriodResponse");
    // Keeps the test from passing on an empty or shortened set of golden cases.
    ASSERT_GE(cases.size(), 3u);
    for (const auto &[json, written] : cases) {
        answer("GET", "/subscription/next", json.dump());
        const auto next = runTask(createSubscriptionApi(*client).getNextPeriod(test::scope()));
        ASSERT_TRUE(next.data) << json;
        EXPECT_EQ(apiJsonSerializers().serialize(*next.data).dump(), written.dump());
    }
}

// The body is written before the interceptors run, so a failure there reaches the caller as an
// Unknown HttpError without a response, a log line or a token check.
TEST_F(EndpointResults, ABodyThatCannotBeWrittenSendsNothing)
{
    // No request body of the API holds a date-time, so the generic call is given one that does:
    // a local (non-UTC) time cannot be written.
    const auto thread = golden.value<ChatThreadDto>().rebuild(
        [](ChatThreadDtoBuilder &builder) { builder.setUpdatedAt(DateTime::local(2024, 5, 1)); });
    std::vector<std::string> trace;
    try {
        runTask(detail::invoke<void>(client->httpClient(), &apiJsonSerializers(),
                                     detail::RouteCall{"PUT", QStringLiteral("/spaces/s1"), {}}, thread,
                                     test::scope().token()));
        FAIL() << "expected a failure";
    } catch (const ApiException &) {
        FAIL() << "never an API exception";
    } catch (const http::HttpError &error) {
        EXPECT_EQ(error.kind(), http::ErrorKind::Unknown);
        EXPECT_FALSE(error.response());
        EXPECT_NE(error.cause().value_or("").find("Must be in utc for serialization."), std::string::npos);
        EXPECT_EQ(error.options().baseUrl, backend.baseUrl());  // merged with the client's base options
    }
    EXPECT_TRUE(backend.requests().empty());
    EXPECT_TRUE(shell.logger->lines.empty());
    EXPECT_EQ(shell.session->ensureCalls, 0);  // no interceptor ran
}
