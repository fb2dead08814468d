/*
 * Checks that destroying an object with a request in flight stops the request and leaves its
 * suspended coroutines unresumed. Each test starts work on an Owner, whose coroutines run on a
 * request scope held as a member, and reads the outcome from a shared Probe that outlives it. The
 * first two tests delete the owner during a token refresh and during a running upload; the third
 * keeps it alive and expects a resume after success and after failure alike. The fake shell
 * supplies the session, and CoreApiBackend records what reached the server.
 */
#include "dorvo/api.h"
#include "dorvo/api/client/api_client.h"
#include "dorvo/api/client/endpoints/spaces.h"
#include "dorvo/api/client/upload.h"
#include "dorvo/http/http_client.h"
#include "dorvo/test/core_api_backend.h"
#include "dorvo/test/run_task.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

using namespace dorvo::api;
using namespace std::chrono_literals;
namespace http = dorvo::http;
using dorvo::test::CoreApiBackend;
using dorvo::test::waitUntil;

namespace {

const QString kUserAgent = QStringLiteral("dorvo AI/1.0.0+1 (Unknown Device)");

/// What outlives an owner: how often its coroutines were resumed and its progress reported.
struct Probe {
    int resumed = 0;
    int progressCalls = 0;
};

/// A notifier-like owner of an endpoint call and an upload. Its coroutines and its progress
/// callback write its own members: run after its end, they would write freed memory.
class Owner : public QObject {
public:
    // Takes the client by value but keeps only the SpacesApi made from it, plus its own share of
    // the probe, so the test can still read the counters after the delete.
    Owner(std::shared_ptr<ApiClient> client, std::shared_ptr<Probe> probe)
        : m_spaces(createSpacesApi(*client))
        , m_probe(std::move(probe))
    {
    }

    void loadSpaces() { listSpaces(); }
    void upload(AuthenticatedUploadRequest request) { sendUpload(std::move(request)); }
    bool busy() const { return m_busy; }

private:
    QCoro::Task<void> listSpaces()
    {
        m_busy = true;
        try {
            const auto response = co_await m_spaces.listSpaces(m_requests);
            m_count = response.data ? static_cast<int>(response.data->size()) : 0;
        } catch (const http::HttpError &) {
        }
        // Reached after a normal return and after an HttpError alike, since the catch swallows it.
        // The count goes up before busy drops, so a test that waits for busy() to turn false finds
        // resumed already updated.
        ++m_probe->resumed;
        m_busy = false;
    }

    QCoro::Task<void> sendUpload(AuthenticatedUploadRequest request)
    {
        m_busy = true;
        try {
            m_status = (co_await uploadAuthHeaders(std::move(request), m_requests)).statusCode;
        } catch (const http::HttpError &) {
        }
        ++m_probe->resumed;
        m_busy = false;
    }

public:
    /// The progress callback an upload of this owner reports to.
    http::ProgressCallback progress()
    {
        // Captures the raw this pointer, so the callback may run only while the owner lives;
        // deleting the owner has to stop the reports.
        return [this](qint64 sent, qint64) {
            m_sent = sent;
            ++m_probe->progressCalls;
        };
    }

private:
    SpacesApi m_spaces;
    std::shared_ptr<Probe> m_probe;
    // Both coroutines pass this scope to their calls, which ties those calls to the owner's life.
    // Members are destroyed in reverse order, so the scope goes before m_probe and m_spaces, which
    // are still intact at that moment.
    http::RequestScope m_requests;
    int m_count = 0;
    int m_status = 0;
    qint64 m_sent = 0;
    bool m_busy = false;
};

/// Counts replies of the process's network manager that ended as aborted.
class AbortCounter {
public:
    AbortCounter()
    {
        // The manager is shared by the whole process, so the slot would count aborted replies of
        // other code too. The destructor disconnects because the lambda captures this.
        m_connection = QObject::connect(&http::sharedNetworkAccessManager(), &QNetworkAccessManager::finished,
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

QString sparseFile(const QTemporaryDir &dir, qint64 size)
{
    QFile file(dir.filePath("recording.m4a"));
    file.open(QIODevice::WriteOnly);
    // Sets the length without writing any content, so the test doesn't have to produce 256 MiB of
    // data itself.
    file.resize(size);
    return file.fileName();
}

void settle(std::chrono::milliseconds time)
{
    // The condition never holds, so this waits the full time and gives a late request or callback
    // the chance to show up.
    waitUntil([] { return false; }, time);
}

}  // namespace

// The session's refresh (30 ms in the fake) outlasts the owner: nothing is sent afterwards, and
// neither the endpoint call nor the upload resumes its owner.
TEST(OwnerLifetime, EndingDuringATokenRefreshSendsNothingAndResumesNoOne)
{
    CoreApiBackend backend;
    QTemporaryDir dir;
    test::FakeShell shell;
    shell.session->expiring = true;
    const auto client = createApiClient({backend.baseUrl(), kUserAgent}, shell.services);
    auto probe = std::make_shared<Probe>();

    auto *listing = new Owner(client, probe);
    listing->loadSpaces();
    auto *uploading = new Owner(client, probe);
    uploading->upload(fileUploadRequest(backend.baseUrl(), shell.session, "p1",
                                        {"file", sparseFile(dir, 1024), "memo.m4a", "audio/mp4"},
                                        uploading->progress()));
    // A coroutine that had already finished would prove nothing, so both must still be waiting
    // here. One refresh serves the two of them.
    ASSERT_TRUE(listing->busy());
    ASSERT_TRUE(uploading->busy());
    EXPECT_EQ(shell.session->refreshes, 1);
    delete listing;
    delete uploading;

    ASSERT_TRUE(waitUntil([&] { return shell.session->token == QStringLiteral("token-2"); }));
    settle(200ms);
    EXPECT_TRUE(backend.requests().empty()) << "a request of an ended owner is never sent";
    EXPECT_EQ(probe->resumed, 0);
    EXPECT_EQ(probe->progressCalls, 0);
}

TEST(OwnerLifetime, EndingDuringAnUploadAbortsItAndReportsNoMoreProgress)
{
    CoreApiBackend backend;
    backend.setBodyReadPause(20ms);  // 256 MiB at ~12 MiB/s: the upload is still running when the owner ends
    QTemporaryDir dir;
    test::FakeShell shell;
    const auto client = createApiClient({backend.baseUrl(), kUserAgent}, shell.services);
    auto probe = std::make_shared<Probe>();
    AbortCounter aborts;

    auto *owner = new Owner(client, probe);
    owner->upload(recordingUploadRequest(backend.baseUrl(), shell.session, "p1", "", "Meeting",
                                         {"file", sparseFile(dir, qint64{256} << 20), "memo.m4a", "audio/mp4"},
                                         owner->progress()));
    ASSERT_TRUE(waitUntil([&] { return probe->progressCalls >= 2; }));
    delete owner;
    // Compared again after the 300 ms wait: if three reports came before the delete, the number
    // must still be three.
    const int progressAtEnd = probe->progressCalls;

    EXPECT_TRUE(waitUntil([&] { return aborts.aborted() == 1; }, 2s)) << "the upload is aborted";
    settle(300ms);
    EXPECT_EQ(probe->progressCalls, progressAtEnd);
    EXPECT_EQ(probe->resumed, 0);
    EXPECT_TRUE(backend.uploads().empty()) << "the server never saw the whole body";
}

TEST(OwnerLifetime, ALivingOwnerIsResumedOnEveryPath)
{
    CoreApiBackend backend;
    backend.setDefaultResponse(dorvo::test::CannedResponse::afterDelay(50ms));
    test::FakeShell shell;
    shell.session->expiring = true;
    const auto client = createApiClient({backend.baseUrl(), kUserAgent}, shell.services);
    auto probe = std::make_shared<Probe>();
    Owner owner(client, probe);
    owner.loadSpaces();
    ASSERT_TRUE(waitUntil([&] { return !owner.busy(); }));
    EXPECT_EQ(probe->resumed, 1);

    // A failing refresh resumes it too, with the session-expired error.
    shell.session->expiring = true;
    shell.session->refreshSucceeds = false;
    owner.loadSpaces();
    ASSERT_TRUE(waitUntil([&] { return !owner.busy(); }));
    // The counter carries over from the first call: 1 from the success, 1 from the failure.
    EXPECT_EQ(probe->resumed, 2);
}
