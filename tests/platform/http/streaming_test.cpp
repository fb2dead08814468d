/*
 * Runs streamed responses against a local backend: a complete read, an error status, a cancel, a
 * silent server and a stream dropped half-way. The fixture holds the backend, the client options
 * and the request scope, and builds a new client from the current options for each call. Small
 * coroutines read the streams, and runTask drives them from the plain test body.
 */
#include "dorvo/http/http_client.h"
#include "dorvo/test/core_api_backend.h"
#include "dorvo/test/run_task.h"

#include <gtest/gtest.h>

using namespace dorvo::http;
using dorvo::test::CannedResponse;
using dorvo::test::CoreApiBackend;
using dorvo::test::runTask;

namespace {

RequestOptions chatRequest()
{
    RequestOptions options;
    options.method = "POST";
    options.path = "/chat";
    options.headers.set("Accept", "text/event-stream");
    options.headers.set("Cache-Control", "no-cache");
    options.contentType = "application/json";
    options.body = nlohmann::ordered_json{{"message", "Hello"}};
    return options;
}

// Joins the pieces until next() yields an empty value, which marks the end. The pointer is only
// borrowed, so the caller must keep the stream alive until the task is done.
QCoro::Task<QByteArray> readAll(StreamingResponse *stream)
{
    QByteArray all;
    while (auto piece = co_await stream->next())
        all += *piece;
    co_return all;
}

// Reads one piece first, so that the failure hits a stream already under way. A stream that ends
// without an error gives Unknown, so a cancel that merely stopped the reading would not pass for
// Cancelled.
QCoro::Task<ErrorKind> failureAfterFirstPiece(StreamingResponse *stream, bool cancel)
{
    co_await stream->next();
    if (cancel)
        stream->cancel();
    try {
        while (co_await stream->next()) {
        }
    } catch (const HttpError &error) {
        co_return error.kind();
    }
    co_return ErrorKind::Unknown;
}

class Streaming : public ::testing::Test {
protected:
    // Reads options at the time of the call, so a test can change a time-out between two streams.
    // In the tests the client is a temporary that ends with its statement, which means a stream is
    // read after its client is gone.
    HttpClient client()
    {
        HttpClient http(options);
        http.setBaseUrl(backend.baseUrl());
        return http;
    }
    CoreApiBackend backend;
    BaseOptions options;
    RequestScope scope;
};

}  // namespace

TEST_F(Streaming, ReadsEveryEventOfTheChatStream)
{
    backend.setChatEvents(CoreApiBackend::sampleChatEvents(), std::chrono::milliseconds(5));
    const auto stream = runTask(client().openStream(chatRequest(), scope));
    EXPECT_EQ(stream->head().statusCode, 200);
    EXPECT_EQ(stream->head().headers.value("Content-Type"), "text/event-stream");
    QByteArray expected;
    for (const auto &event : CoreApiBackend::sampleChatEvents())
        expected += QByteArray::fromStdString(event);
    // Compares the joined bytes, since pieces need not match the boundaries of the events.
    EXPECT_EQ(runTask(readAll(stream.get())), expected);
    EXPECT_EQ(expected.count("data: "), 11);  // every event kind, text chunks twice

    const auto request = backend.requests().at(0);
    EXPECT_EQ(request.header("Accept"), "text/event-stream");
    EXPECT_EQ(request.body, R"({"message":"Hello"})");
}

TEST_F(Streaming, ErrorStatusGoesThroughTheErrorHandlers)
{
    CannedResponse failure;
    failure.status = 500;
    failure.body = R"({"messageKey":"quarn_create_chat_stream_failed"})";
    backend.setResponse("POST", "/chat", failure);
    try {
        // A status of 500 is thrown while opening, so the caller gets no stream to read.
        runTask(client().openStream(chatRequest(), scope));
        FAIL() << "expected a failure";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.kind(), ErrorKind::BadResponse);
        // Fatal, because the next line reads through the optional response.
        ASSERT_TRUE(error.response());
        // The body has been read and parsed as JSON even though the request asked for a stream.
        EXPECT_EQ(error.response()->data["messageKey"], "quarn_create_chat_stream_failed");
    }
}

TEST_F(Streaming, CancelAndSilenceEndTheStream)
{
    // The spacing of 300 ms lies between the two time-outs used below: 1000 ms outlasts a gap, 150
    // ms does not.
    backend.setChatEvents(CoreApiBackend::sampleChatEvents(), std::chrono::milliseconds(300));
    options.receiveTimeout = std::chrono::milliseconds(1000);
    auto cancelled = runTask(client().openStream(chatRequest(), scope));
    EXPECT_EQ(runTask(failureAfterFirstPiece(cancelled.get(), true)), ErrorKind::Cancelled);

    // Silence before the headers or between events: either way a receive time-out.
    options.receiveTimeout = std::chrono::milliseconds(150);
    // Opening and reading share one try block, because the time-out may strike in either.
    try {
        auto silent = runTask(client().openStream(chatRequest(), scope));
        runTask(readAll(silent.get()));
        FAIL() << "expected a receive time-out";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.kind(), ErrorKind::ReceiveTimeout);
    }

    // Dropping a stream half-way cancels it without waiting for the rest.
    options.receiveTimeout = std::chrono::milliseconds(1000);
    // The events are never read, so the reset meets a stream that is still open.
    auto dropped = runTask(client().openStream(chatRequest(), scope));
    dropped.reset();
}
