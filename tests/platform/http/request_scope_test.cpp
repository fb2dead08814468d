/*
 * Checks that requests end with the object that started them: deleting an owner aborts its reply,
 * and its coroutine is not resumed and gets no further progress. The main test starts an owner per
 * phase of a request, waits until it is suspended there, deletes it and watches for longer than
 * the remaining answer could matter. Results are read from a shared Probe, since the owner is gone
 * by then, and from the abort signals of the shared network manager. A last test confirms that a
 * living scope does deliver outcomes.
 */
#include "dorvo/http/http_client.h"
#include "dorvo/http/multipart_upload.h"
#include "dorvo/test/core_api_backend.h"
#include "dorvo/test/run_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

using namespace dorvo::http;
using namespace std::chrono_literals;
using dorvo::test::CannedResponse;
using dorvo::test::CoreApiBackend;
using dorvo::test::runTask;
using dorvo::test::waitUntil;

namespace {

/// What outlives an owner: how often its coroutine was resumed and its progress reported.
struct Probe {
    // Counted at the end of each Owner coroutine, after success and HttpError alike, so 0 means
    // the coroutine never got past its await.
    int resumed = 0;
    int progressCalls = 0;
    bool headersArrived = false;
};

/// Wakes its waiter once, on a later turn of the event loop.
class Wakeup : public QObject {
public:
    explicit Wakeup(std::chrono::milliseconds after)
    {
        // Passing this as the context drops the timer call if the Wakeup is destroyed first.
        QTimer::singleShot(after, this, [this] {
            // The handle is cleared before resuming, so a waiter is resumed at most once. Without
            // a waiter the timer does nothing.
            if (auto waiter = std::exchange(m_waiter, {}))
                waiter.resume();
        });
    }
    struct Wait {
        Wakeup *wakeup;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { wakeup->m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    Wait wait() { return Wait{this}; }

private:
    std::coroutine_handle<> m_waiter;
};

/// Holds every request for a while before it is sent, as the session's token refresh does.
class RefreshingInterceptor : public Interceptor {
public:
    QCoro::Task<RequestStep> onRequest(RequestOptions options) override
    {
        // Held by a pointer, so that its deletion can be put off after the await; a local object
        // would be destroyed while its own timer call is still running.
        auto wakeup = std::make_unique<Wakeup>(100ms);
        co_await wakeup->wait();
        wakeup.release()->deleteLater();  // its timer's call is still on the stack
        // Counted only after the hold, so a test can tell from it that the wait has run its
        // course.
        ++m_refreshes;
        options.headers.set("Authorization", "Bearer refreshed");
        co_return RequestStep::next(std::move(options));
    }
    int refreshes() const { return m_refreshes; }

private:
    int m_refreshes = 0;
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

    // QCoro tasks start at once, so the coroutine has run to its first suspension, and the busy
    // flag is set, when this returns. The task itself is dropped and nobody awaits it; only
    // m_requests ties the coroutine to the owner. The same holds for stream and upload.
    void load(RequestOptions options) { run(std::move(options)); }
    void stream(RequestOptions options) { readStream(std::move(options)); }
    void upload(QUrl url, MultipartForm form) { sendUpload(std::move(url), std::move(form)); }
    bool busy() const { return m_busy; }

private:
    QCoro::Task<void> run(RequestOptions options)
    {
        m_busy = true;
        try {
            m_last = co_await m_client.send(std::move(options), m_requests);
        } catch (const HttpError &) {
        }
        // Reached through the owner's own member, so a resumption after the owner's end would
        // already touch freed memory here.
        ++m_probe->resumed;
        m_busy = false;
    }

    QCoro::Task<void> readStream(RequestOptions options)
    {
        m_busy = true;
        try {
            m_stream = co_await m_client.openStream(std::move(options), m_requests);
            // Set between opening and the first read, which lets the test catch the owner while it
            // waits for a piece.
            m_probe->headersArrived = true;
            while (auto piece = co_await m_stream->next())
                m_body += *piece;
        } catch (const HttpError &) {
        }
        ++m_probe->resumed;
        m_busy = false;
    }

    QCoro::Task<void> sendUpload(QUrl url, MultipartForm form)
    {
        m_busy = true;
        // Captures the owner, so a progress call after its end would write to freed memory as
        // well.
        const auto progress = [this](qint64 sent, qint64) {
            m_sent = sent;
            ++m_probe->progressCalls;
        };
        try {
            m_uploaded = co_await sendMultipart(std::move(url), {}, std::move(form), progress, m_requests);
        } catch (const HttpError &) {
        }
        ++m_probe->resumed;
        m_busy = false;
    }

    // Only a reference: the client must outlive the owner.
    const HttpClient &m_client;
    std::shared_ptr<Probe> m_probe;
    std::optional<StreamedResponse> m_uploaded;
    qint64 m_sent = 0;
    // Destroyed together with the owner, which is what ends its requests. Members go in reverse
    // order, so m_stream, declared after it, is destroyed while the scope still exists.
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
        // The manager is shared by the whole process and the connection has no context object, so
        // the destructor has to disconnect it; otherwise the lambda would run on a counter that no
        // longer exists.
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
    // The headers come only after 1.5 s, which leaves ample time to delete the owner while it
    // still waits for them.
    backend.setResponse("GET", "/spaces", CannedResponse::afterDelay(1500ms, CannedResponse()));
    backend.setResponse("GET", "/chat/threads/{chatThreadId}", CannedResponse::inPieces(std::string(64, 'x'), 300ms));
    backend.setChatEvents(CoreApiBackend::sampleChatEvents(), 400ms);
    backend.setBodyReadPause(20ms);  // a 256 MiB upload takes seconds
    HttpClient client;
    client.setBaseUrl(backend.baseUrl());
    // A second client, so that the delay of the interceptor affects the refresh case alone.
    HttpClient refreshing;
    refreshing.setBaseUrl(backend.baseUrl());
    auto refresh = std::make_shared<RefreshingInterceptor>();
    refreshing.addInterceptor(refresh);
    QTemporaryDir dir;
    MultipartForm form;
    {
        // The inner block closes the file before any upload opens it.
        QFile file(dir.filePath("large.bin"));
        file.open(QIODevice::WriteOnly);
        file.resize(qint64{256} << 20);  // sparse: no disk blocks
        form.files.push_back({"file", file.fileName(), "large.bin", "application/octet-stream"});
    }

    struct Case {
        const char *name;
        const HttpClient *client;
        std::function<void(Owner &)> start;
        std::function<bool(const Probe &)> waiting;  ///< the owner waits in the phase under test
        // False when the owner ends before a request is sent: then there is no reply to abort, and
        // the backend must see nothing.
        bool reachesTheNetwork = true;
    };
    RequestOptions headers;
    headers.path = "/spaces";
    RequestOptions body;
    body.path = "/chat/threads/t1";
    // Each predicate tells when its phase is reached. For headers and body it is the arrival of
    // the request, for the stream the opened response, for the upload a second progress call. The
    // refresh case is ready at once, because its 100 ms hold begins with the start.
    const Case cases[] = {
        {"waiting for the headers", &client, [&](Owner &owner) { owner.load(headers); },
         [&](const Probe &) { return backend.requests().size() == 1; }},
        {"waiting for the body", &client, [&](Owner &owner) { owner.load(body); },
         [&](const Probe &) { return backend.requests().size() == 1; }},
        {"waiting for the next piece of a stream", &client, [&](Owner &owner) { owner.stream(post("/chat")); },
         [&](const Probe &probe) { return probe.headersArrived; }},
        {"waiting for a token refresh", &refreshing, [&](Owner &owner) { owner.load(headers); },
         [&](const Probe &) { return true; }, false},
        {"during an upload", &client,
         [&](Owner &owner) { owner.upload(QUrl(backend.baseUrl() + "/resources/files"), form); },
         [&](const Probe &probe) { return probe.progressCalls >= 2; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the request list, so that the size() == 1 predicates count this case only.
        backend.clear();
        AbortCounter aborts;
        auto probe = std::make_shared<Probe>();
        // A plain pointer, because the moment of deletion is what the test controls.
        auto *owner = new Owner(*c.client, probe);
        c.start(*owner);
        ASSERT_TRUE(owner->busy());
        ASSERT_TRUE(waitUntil([&] { return c.waiting(*probe); }));
        // A predicate that is never true makes this a fixed pause. The refresh case skips it, as
        // it must be caught within its 100 ms hold.
        if (c.reachesTheNetwork)
            waitUntil([] { return false; }, 50ms);  // let the answer start where there is one
        // The request must still be running here, or the deletion would test nothing.
        ASSERT_EQ(probe->resumed, 0);
        delete owner;
        // An upload has already reported progress by now, so later calls are measured against this
        // count instead of zero.
        const int progressAtEnd = probe->progressCalls;
        if (c.reachesTheNetwork) {
            EXPECT_TRUE(waitUntil([&] { return aborts.aborted() == 1; }, 2s)) << "the reply is aborted";
        } else {
            // The hold has to run out after the owner is gone; only then could the request wrongly
            // go on to the network.
            ASSERT_TRUE(waitUntil([&] { return refresh->refreshes() == 1; }));
        }
        // Long enough for any answer the server still had in store.
        waitUntil([] { return false; }, 500ms);
        EXPECT_EQ(probe->resumed, 0) << "no awaiter is resumed after its owner ended";
        EXPECT_EQ(probe->progressCalls, progressAtEnd) << "no progress is reported to an owner that ended";
        if (!c.reachesTheNetwork) {
            EXPECT_TRUE(backend.requests().empty()) << "a request held until after its owner ended is never sent";
        }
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
    // The failed request and the successful one have both left the scope.
    EXPECT_EQ(scope.runningRequests(), 0);
}
