#include "dorvo/http/http_client.h"
#include "dorvo/test/core_api_backend.h"
#include "dorvo/test/run_task.h"
#include "dorvo/test/test_backend.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace dorvo::http;
using namespace std::chrono_literals;
using dorvo::test::CannedResponse;
using dorvo::test::CoreApiBackend;
using dorvo::test::runTask;
using dorvo::test::SilentListener;

namespace {

RequestOptions request(QByteArray method, QString path, std::string body = {})
{
    RequestOptions options;
    options.method = std::move(method);
    options.path = std::move(path);
    if (!body.empty()) {
        options.contentType = "application/octet-stream";
        options.body = std::move(body);
    }
    return options;
}

struct Outcome {
    std::optional<ErrorKind> kind;  ///< empty: the request succeeded
    qint64 elapsedMs = 0;
};

Outcome sendTimed(const HttpClient &client, RequestOptions options, RequestScope &scope)
{
    QElapsedTimer clock;
    clock.start();
    try {
        runTask(client.send(std::move(options), scope), 20s);
        return {std::nullopt, clock.elapsed()};
    } catch (const HttpError &error) {
        return {error.kind(), clock.elapsed()};
    }
}

}  // namespace

// Every time-out is set to the same short value, so a timer running outside its phase would fire
// as early as the right one; the stall decides which one it must be.
TEST(Timeouts, EachFiresAloneInItsPhaseOnOneConnection)
{
    constexpr auto kLimit = 300ms;
    CoreApiBackend backend;
    backend.setResponse("GET", "/spaces", CannedResponse::afterDelay(3s));
    backend.setResponse("POST", "/spaces", CannedResponse::afterDelay(3s));
    // One listener per case, so that no case can ride on a connection a former one left open.
    SilentListener tls;
    SilentListener tlsWithBody;
    SilentListener plain;
    const auto at = [](const char *scheme, const SilentListener &listener) {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(listener.port());
    };
    // More than the socket buffers of both ends hold, so writing stalls while the listener reads nothing.
    const std::string largeBody(64 * 1024 * 1024, 'b');

    struct Case {
        const char *name;
        QString baseUrl;
        RequestOptions options;
        ErrorKind kind;
        std::function<int()> connections;
    };
    const Case cases[] = {
        {"TLS handshake never answered", at("https", tls), request("GET", "/spaces"), ErrorKind::ConnectTimeout,
         [&] { return tls.connections(); }},
        {"TLS handshake never answered, with a body", at("https", tlsWithBody), request("POST", "/spaces", "{}"),
         ErrorKind::ConnectTimeout, [&] { return tlsWithBody.connections(); }},
        {"body never read", at("http", plain), request("POST", "/spaces", largeBody), ErrorKind::SendTimeout,
         [&] { return plain.connections(); }},
        {"answer never comes", backend.baseUrl(), request("GET", "/spaces"), ErrorKind::ReceiveTimeout,
         [&] { return backend.connections(); }},
        {"answer to a body never comes", backend.baseUrl(), request("POST", "/spaces", "{}"),
         ErrorKind::ReceiveTimeout, [&] { return backend.connections(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BaseOptions options;
        options.connectTimeout = kLimit;
        options.sendTimeout = kLimit;
        options.receiveTimeout = kLimit;
        HttpClient client(options);
        client.setBaseUrl(c.baseUrl);
        RequestScope scope;
        const int before = c.connections();
        const Outcome outcome = sendTimed(client, c.options, scope);
        ASSERT_TRUE(outcome.kind);
        EXPECT_EQ(kindName(*outcome.kind), std::string(kindName(c.kind)));
        EXPECT_GE(outcome.elapsedMs, kLimit.count());
        // Below the 20 s wait: only a hang fails here. Writing 64 MiB into the kernel can take
        // seconds on a loaded machine, so the bound does not try to be tight.
        EXPECT_LT(outcome.elapsedMs, 15000);
        // The phase is told from the reply's own signals: no probe connection on the side.
        EXPECT_EQ(c.connections() - before, 1);
    }
}

TEST(Timeouts, ALargeUploadIsNotCutByTheReceiveTimer)
{
    // Qt counts bytes as sent once the kernel has them, so the last upload progress comes while
    // the socket buffers still hold part of the body: the receive time-out starts then, and must
    // not end while they drain. The server's buffer is fixed at 512 KiB (auto-tuning lets it grow
    // to tens of MiB on loopback); it reads 256 KiB per 90 ms, over five seconds for the first
    // 16 MiB and never long silent, then the last 8 MiB (more than both ends' buffers hold) at
    // full speed. The body stays small because the stand-in copies it before it answers, which
    // counts against the receive time-out and is slow on a loaded machine.
    CoreApiBackend backend(512 * 1024);
    backend.setBodyReadPause(90ms, 8 * 1024 * 1024);
    BaseOptions options;
    options.connectTimeout = 2500ms;
    options.sendTimeout = 2500ms;
    options.receiveTimeout = 2500ms;
    HttpClient client(options);
    client.setBaseUrl(backend.baseUrl());
    RequestScope scope;
    const std::size_t size = 24 * 1024 * 1024;
    const Outcome outcome = sendTimed(client, request("POST", "/spaces", std::string(size, 'u')), scope);
    EXPECT_FALSE(outcome.kind) << kindName(outcome.kind.value_or(ErrorKind::Unknown));
    EXPECT_GT(outcome.elapsedMs, 2 * 2500) << "the upload must outlast the receive time-out to show anything";
    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body.size(), size);
    EXPECT_EQ(backend.connections(), 1);
}

TEST(Timeouts, OneRequestSwitchesTheReceiveTimeoutOff)
{
    CoreApiBackend backend;
    backend.setResponse("GET", "/spaces", CannedResponse::afterDelay(600ms));
    BaseOptions options;
    options.receiveTimeout = 200ms;
    HttpClient client(options);
    client.setBaseUrl(backend.baseUrl());
    RequestScope scope;
    EXPECT_EQ(sendTimed(client, request("GET", "/spaces"), scope).kind, ErrorKind::ReceiveTimeout);
    RequestOptions patient = request("GET", "/spaces");
    patient.receiveTimeout = kTimeoutOff;
    EXPECT_FALSE(client.compose(patient).receiveTimeout);
    EXPECT_EQ(sendTimed(client, patient, scope).kind, std::nullopt);
}
