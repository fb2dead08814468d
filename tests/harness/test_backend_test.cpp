/*
 * Sends real HTTP requests from a QNetworkAccessManager to a TestBackend and checks both what the
 * backend recorded and how its answers arrive. Replies complete through the Qt event loop, so each
 * test waits with waitUntil before it reads results. Routes are set on server() before the request
 * goes out.
 */
#include <dorvo/test/run_task.h>
#include <dorvo/test/test_backend.h>

#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <httplib.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(TestBackend, RecordsMethodPathHeadersAndBody)
{
    dorvo::test::TestBackend backend;
    backend.server().Post("/echo", [](const httplib::Request &request, httplib::Response &response) {
        response.set_content(request.body, "text/plain");
    });

    QNetworkAccessManager network;
    QNetworkRequest request(backend.baseUrl().resolved(QUrl(QStringLiteral("/echo?x=1"))));
    request.setRawHeader("X-Probe", "yes");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
    QNetworkReply *reply = network.post(request, QByteArray("hello"));
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->readAll(), QByteArray("hello"));
    reply->deleteLater();

    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/echo");
    // target keeps the query string that path leaves out.
    EXPECT_EQ(requests[0].target, "/echo?x=1");
    // Sent as X-Probe and looked up in lower case, since HTTP header names ignore case.
    EXPECT_EQ(requests[0].header("x-probe"), "yes");
    EXPECT_EQ(requests[0].body, "hello");
}

// The stream must reach the client event by event, not as one body at the end.
TEST(TestBackend, StreamsServerSentEventsSlowly)
{
    dorvo::test::TestBackend backend;
    backend.server().Get("/stream", [](const httplib::Request &, httplib::Response &response) {
        dorvo::test::TestBackend::streamEvents(response, {"data: one\n\n", "data: two\n\n", "data: three\n\n"}, 80ms);
    });

    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(backend.baseUrl().resolved(QUrl(QStringLiteral("/stream")))));
    QElapsedTimer clock;
    clock.start();
    QByteArray received;
    std::vector<qint64> arrivals;
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        received += reply->readAll();
        arrivals.push_back(clock.elapsed());
    });
    ASSERT_TRUE(dorvo::test::waitUntil([&] { return reply->isFinished(); }));
    // Picks up bytes the readyRead handler has not taken yet, so the comparison sees the whole
    // body.
    received += reply->readAll();
    reply->deleteLater();

    EXPECT_EQ(received, QByteArray("data: one\n\ndata: two\n\ndata: three\n\n"));
    EXPECT_EQ(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("text/event-stream"));
    // Two events may share one readyRead, so three arrivals are not guaranteed.
    ASSERT_GE(arrivals.size(), 2u);
    // Three events 80 ms apart span about 160 ms; a single body at the end would give a spread
    // near 0.
    EXPECT_GE(arrivals.back() - arrivals.front(), 100);
}
