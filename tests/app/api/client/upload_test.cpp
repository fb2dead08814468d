/*
 * Runs multipart uploads against a test backend and compares what arrived: path, bearer token,
 * form fields and file size. A request is built from the session, not from a token;
 * uploadAuthHeaders gets the token when the task runs, after refreshing an expiring one. If that
 * refresh fails, the call ends in an HttpError and no request goes out.
 */
#include "dorvo/api/client/upload.h"
#include "dorvo/http/http_error.h"
#include "dorvo/test/core_api_backend.h"
#include "dorvo/api/client/api_exception.h"
#include "dorvo/test/run_task.h"
#include "fakes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace dorvo::api;
namespace http = dorvo::http;
using dorvo::test::CoreApiBackend;
using dorvo::test::runTask;

namespace {

// The local QFile closes, and so flushes, on return, before the upload reads the path. The
// directory must outlive the upload, since QTemporaryDir removes its files at its end.
http::MultipartFile makeFile(const QTemporaryDir &dir, qint64 size)
{
    QFile file(dir.filePath("memo.m4a"));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(size, 'a'));
    return {"file", file.fileName(), QStringLiteral("memo.m4a"), "audio/mp4"};
}

}  // namespace

TEST(Upload, TakesTheTokenWhenSendingStarts)
{
    CoreApiBackend backend;
    QTemporaryDir dir;
    test::FakeShell shell;
    std::vector<std::pair<qint64, qint64>> progress;
    // The progress lambda holds a reference to a local vector; that works because runTask returns
    // only after the upload is done.
    auto request = recordingUploadRequest(backend.baseUrl(), shell.session, "folder-1", "Notizen", "Meeting",
                                          makeFile(dir, 200000),
                                          [&](qint64 sent, qint64 total) { progress.emplace_back(sent, total); });
    // The token expires while the upload waits in its queue.
    shell.session->expiring = true;
    const http::StreamedResponse response = runTask(uploadAuthHeaders(std::move(request), test::scope()));
    EXPECT_EQ(response.statusCode, 201);
    EXPECT_EQ(shell.session->refreshes, 1);

    const auto uploads = backend.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].path, "/resources/recordings");
    EXPECT_EQ(uploads[0].authorization, "Bearer token-2");
    EXPECT_EQ(uploads[0].fields, (std::map<std::string, std::string>{
                                     {"parentId", "folder-1"}, {"fileName", "memo.m4a"}, {"notes", "Notizen"}, {"recordingName", "Meeting"}}));
    EXPECT_EQ(uploads[0].fileBytes, 200000u);
    EXPECT_EQ(uploads[0].fileContentType, "audio/mp4");
    ASSERT_GE(progress.size(), 2u);
    // The last report must have sent equal to total. The total isn't compared with 200000, as a
    // multipart body also carries the fields and boundaries.
    EXPECT_EQ(progress.back(), std::make_pair(progress.back().second, progress.back().second));
}

TEST(Upload, FileUploadFields)
{
    CoreApiBackend backend;
    QTemporaryDir dir;
    test::FakeShell shell;
    runTask(uploadAuthHeaders(fileUploadRequest(backend.baseUrl(), shell.session, "p1", makeFile(dir, 10), {}), test::scope()));
    const auto uploads = backend.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].path, "/resources/files");
    EXPECT_EQ(uploads[0].fields, (std::map<std::string, std::string>{{"parentId", "p1"}, {"fileName", "memo.m4a"}}));
    EXPECT_EQ(uploads[0].authorization, "Bearer token-1");
}

TEST(Upload, NoValidTokenSendsNothing)
{
    CoreApiBackend backend;
    QTemporaryDir dir;
    test::FakeShell shell;
    shell.session->expiring = true;
    shell.session->refreshSucceeds = false;
    try {
        runTask(uploadAuthHeaders(fileUploadRequest(backend.baseUrl(), shell.session, "p1", makeFile(dir, 10), {}), test::scope()));
        // FAIL returns from the test rather than throwing, so the catch below can't swallow it.
        FAIL() << "expected the session to be expired";
    } catch (const http::HttpError &error) {
        EXPECT_EQ(error.cause(), "Session expired. Please log in again.");
    }
    EXPECT_TRUE(backend.requests().empty());
}
