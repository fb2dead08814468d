#include "dorvo/http/http_client.h"
#include "dorvo/test/core_api_backend.h"
#include "dorvo/test/run_task.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace dorvo::http;
using namespace std::chrono_literals;
using dorvo::test::CannedResponse;
using dorvo::test::CoreApiBackend;
using dorvo::test::runTask;
using dorvo::test::waitUntil;

namespace {

/// What outlives an owner: how often its coroutine was resumed.
struct Probe {
    int resumed = 0;
    bool headersArrived = false;
};

/// A notifier-like owner: sets a busy flag, awaits a request in a member coroutine and clears the
/// flag on every path. Resumed after its end, the coroutine would write freed memory.
class Owner : public QObject {
public:
    Owner(const HttpClient &client, std::shared_ptr<Probe> probe)
        : m_client(client)
        , m_probe(std::move(probe))
    {
    }

    void load(RequestOptions options) { run(std::move(options)); }
    void stream(RequestOptions options) { readStream(std::move(options)); }
    bool busy() const { return m_busy; }

private:
    QCoro::Task<void> run(RequestOptions options)
    {
        m_busy = true;
        try {
            m_last = co_await m_client.send(std::move(options), m_requests);
        } catch (const HttpError &) {
        }
        ++m_probe->resumed;
        m_busy = false;
    }

    QCoro::Task<void> readStream(RequestOptions options)
    {
        m_busy = true;
        try {
            m_stream = co_await m_client.openStream(std::move(options), m_requests);
            m_probe->headersArrived = true;
            while (auto piece = co_await m_stream->next())
                m_body += *piece;
        } catch (const HttpError &) {
        }
        ++m_probe->resumed;
        m_busy = false;
    }

    const HttpClient &m_client;
    std::shared_ptr<Probe> m_probe;
    RequestScope m_requests;
    std::unique_ptr<StreamingResponse> m_stream;
    std::optional<Response> m_last;
    QByteArray m_body;
    bool m_busy = false;
};

/// Counts replies of the process's network manager that ended as aborted.
class AbortCounter {
public:
    AbortCounter()
    {
        m_connection = QObject::connect(&sharedNetworkAccessManager(), &QNetworkAccessManager::finished,
                                        [this](QNetworkReply *reply) {
                                            if (reply->error() == QNetworkReply::OperationCanceledError)
                                                ++m_aborted;
                                        });
    }
    ~AbortCounter() { QObject::disconnect(m_connection); }
    int aborted() const { return m_aborted; }

private:
    QMetaObject::Connection m_connection;
    int m_aborted = 0;
};

RequestOptions post(QString path)
{
    RequestOptions options;
    options.method = "POST";
    options.path = std::move(path);
    options.contentType = "application/json";
    options.body = nlohmann::ordered_json{{"message", "Hello"}};
    return options;
}

}  // namespace

TEST(RequestScope, AnOwnerThatEndsAbortsItsRequestAndIsNeverResumed)
{
    CoreApiBackend backend;
    backend.setResponse("GET", "/spaces", CannedResponse::afterDelay(1500ms, CannedResponse()));
    backend.setResponse("GET", "/chat/threads/{chatThreadId}", CannedResponse::inPieces(std::string(64, 'x'), 300ms));
    backend.setChatEvents(CoreApiBackend::sampleChatEvents(), 400ms);
    HttpClient client;
    client.setBaseUrl(backend.baseUrl());

    struct Case {
        const char *name;
        std::function<void(Owner &)> start;
        std::function<bool(const Probe &)> waiting;  ///< the owner waits in the phase under test
    };
    RequestOptions headers;
    headers.path = "/spaces";
    RequestOptions body;
    body.path = "/chat/threads/t1";
    const Case cases[] = {
        {"waiting for the headers", [&](Owner &owner) { owner.load(headers); },
         [&](const Probe &) { return backend.requests().size() == 1; }},
        {"waiting for the body", [&](Owner &owner) { owner.load(body); },
         [&](const Probe &) { return backend.requests().size() == 1; }},
        {"waiting for the next piece of a stream", [&](Owner &owner) { owner.stream(post("/chat")); },
         [&](const Probe &probe) { return probe.headersArrived; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend.clear();
        AbortCounter aborts;
        auto probe = std::make_shared<Probe>();
        auto *owner = new Owner(client, probe);
        c.start(*owner);
        ASSERT_TRUE(owner->busy());
        ASSERT_TRUE(waitUntil([&] { return c.waiting(*probe); }));
        waitUntil([] { return false; }, 50ms);  // let the answer start where there is one
        ASSERT_EQ(probe->resumed, 0);
        delete owner;
        EXPECT_TRUE(waitUntil([&] { return aborts.aborted() == 1; }, 2s)) << "the reply is aborted";
        // Long enough for any answer the server still had in store.
        waitUntil([] { return false; }, 500ms);
        EXPECT_EQ(probe->resumed, 0) << "no awaiter is resumed after its owner ended";
    }
}

TEST(RequestScope, ALivingScopeResumesWithTheOutcome)
{
    CoreApiBackend backend;
    HttpClient client;
    client.setBaseUrl(backend.baseUrl());
    RequestScope scope;
    RequestOptions missing;
    missing.path = "/nowhere";
    EXPECT_THROW(runTask(client.send(missing, scope)), HttpError);
    RequestOptions spaces;
    spaces.path = "/spaces";
    EXPECT_EQ(runTask(client.send(spaces, scope)).statusCode, 200);
    EXPECT_EQ(scope.runningRequests(), 0);
}
