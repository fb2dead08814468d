/*
 * Uploads a multipart form to a local backend and compares what arrived with what was sent, then
 * checks the failure kinds and the escaping of header values. The file content follows a formula,
 * so writeFile can produce megabytes in small chunks while expectedChecksum computes the matching
 * sum without reading the file. Progress callbacks are collected in a list during the upload and
 * judged only after it has finished.
 */
#include "dorvo/http/http_error.h"
#include "dorvo/http/multipart_upload.h"
#include "dorvo/test/core_api_backend.h"
#include "dorvo/test/run_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace dorvo::http;
using dorvo::test::CoreApiBackend;
using dorvo::test::runTask;

namespace {

// Writes the file in pieces of at most 64 KiB and returns its path. The pattern restarts with each
// chunk: byte 65535 is 24 (65535 % 251), byte 65536 is 0 again. The QFile is flushed and closed on
// return, before a caller can use the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    QByteArray chunk(64 * 1024, '\0');
    for (int i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<char>(i % 251);
    for (qint64 written = 0; written < size;) {
        const qint64 piece = std::min<qint64>(chunk.size(), size - written);
        file.write(chunk.constData(), piece);
        written += piece;
    }
    return file.fileName();
}

// Must follow the same pattern as writeFile, chunk restart included. Bytes count as unsigned
// values from 0 to 250; a size of 4 gives 0 + 1 + 2 + 3 = 6.
std::uint64_t expectedChecksum(qint64 size)
{
    std::uint64_t sum = 0;
    for (qint64 i = 0; i < size; ++i)
        sum += static_cast<std::uint64_t>((i % (64 * 1024)) % 251);
    return sum;
}

}  // namespace

TEST(MultipartUpload, StreamsFieldsAndFileAndReportsProgress)
{
    RequestScope scope;
    CoreApiBackend backend;
    QTemporaryDir dir;
    // This makes 48 full chunks of 64 KiB and a last piece of 17 bytes, so the size is no multiple
    // of the chunk.
    const qint64 size = 3 * 1024 * 1024 + 17;
    MultipartForm form;
    form.fields = {{"parentId", "folder-1"}, {"fileName", "Bericht \"Q1\".pdf"}};
    form.files.push_back({"file", writeFile(dir, "report.pdf", size), "Bericht \"Q1\".pdf", "application/pdf"});
    Headers headers;
    headers.set("Authorization", "Bearer token-1");

    std::vector<std::pair<qint64, qint64>> progress;
    const StreamedResponse response = runTask(sendMultipart(
        QUrl(backend.baseUrl() + "/resources/files"), headers, form,
        [&](qint64 sent, qint64 total) { progress.emplace_back(sent, total); }, scope));

    EXPECT_EQ(response.statusCode, 201);
    EXPECT_EQ(response.body, R"({"id":"uploaded"})");
    const auto uploads = backend.uploads();
    // Fatal, because the checks below index the first upload.
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].authorization, "Bearer token-1");
    EXPECT_EQ(uploads[0].contentType.rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_EQ(uploads[0].fields.at("parentId"), "folder-1");
    EXPECT_EQ(uploads[0].fields.at("fileName"), "Bericht \"Q1\".pdf");
    EXPECT_EQ(uploads[0].fileField, "file");
    EXPECT_EQ(uploads[0].fileName, "Bericht %22Q1%22.pdf");  // a quote cannot end the parameter
    EXPECT_EQ(uploads[0].fileContentType, "application/pdf");
    EXPECT_EQ(uploads[0].fileBytes, static_cast<std::uint64_t>(size));
    EXPECT_EQ(uploads[0].fileChecksum, expectedChecksum(size));

    // Also guards the index size() - 2 further down.
    ASSERT_GE(progress.size(), 3u);
    const qint64 total = progress.front().second;
    EXPECT_GT(total, size);  // the multipart framing counts too
    for (std::size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i].second, total);
        // The first entry has no predecessor and the last repeats the one before it, so strict
        // growth is asked only in between. With three reports, the second must exceed the first
        // and the third equals the second.
        if (i > 0 && i + 1 < progress.size()) {
            EXPECT_GT(progress[i].first, progress[i - 1].first);
        }
    }
    // Completion is reported twice, so both of the last two entries hold the full total.
    EXPECT_EQ(progress[progress.size() - 1], std::make_pair(total, total));
    EXPECT_EQ(progress[progress.size() - 2], std::make_pair(total, total));
}

TEST(MultipartUpload, FailuresCarryTheirKind)
{
    RequestScope scope;
    QTemporaryDir dir;
    MultipartForm missing;
    missing.files.push_back({"file", dir.filePath("absent.bin"), "absent.bin", "application/octet-stream"});
    EXPECT_THROW(runTask(sendMultipart(QUrl("http://127.0.0.1:1/resources/files"), {}, missing, {}, scope)), HttpError);

    MultipartForm form;
    // This file exists, so opening it cannot be the cause; the failure has to come from connecting
    // to port 1, where no server is expected.
    form.files.push_back({"file", writeFile(dir, "a.bin", 10), "a.bin", "application/octet-stream"});
    try {
        runTask(sendMultipart(QUrl("http://127.0.0.1:1/resources/files"), {}, form, {}, scope));
        FAIL() << "expected a connection error";
    } catch (const HttpError &error) {
        EXPECT_EQ(error.kind(), ErrorKind::ConnectionError);
    }
}

TEST(MultipartUpload, EscapesDispositionValues)
{
    // A quote would end the parameter and a line break the header line, so these are
    // percent-encoded byte by byte: CR LF becomes %0D%0A.
    EXPECT_EQ(escapeDispositionValue("a\"b\r\nc\nd\re"), "a%22b%0D%0Ac%0Ad%0De");
    // Characters outside ASCII are not percent-encoded but stay as raw UTF-8.
    EXPECT_EQ(escapeDispositionValue("Grüße.txt"), QString("Grüße.txt").toUtf8());
}
