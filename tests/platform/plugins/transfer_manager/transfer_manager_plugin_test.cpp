/*
 * Runs the transfer manager plugin against a local HTTP server and checks the downloaded files,
 * the reported updates and the stored records. Tests send method calls from the app end, while an
 * event listener collects the updates into one list that the waiting helpers search. The server
 * can trickle its replies, so a test can destroy the plugin in mid-download and start another on
 * the same store and folder to see it resume. The plugin is a local of each test and so goes
 * before the fixture's messengers and update list.
 */
#include <dorvo/engine/binary_messenger.h>
#include <dorvo/engine/event_channel.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/plugins/transfer_manager_plugin.h>
#include <dorvo/test/run_task.h>
#include <dorvo/test/test_backend.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

namespace dorvo {
namespace {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;
using plugins::TransferManagerPlugin;

constexpr int kFileSize = 256 * 1024;

// The letters run a, h, o, v, c and so on, and repeat after 26 bytes. A part joined at the wrong
// place therefore shows up as wrong letters or a wrong length.
std::string fileBody()
{
    std::string body(kFileSize, '\0');
    for (int i = 0; i < kFileSize; ++i)
        body[i] = char('a' + (i * 7) % 26);
    return body;
}

// Serves /ranged (answers "Range: bytes=N-" with 206) and /plain (always the whole file with
// 200), both trickling while `slow` is set so that a test can stop a run half-way; /gone is 404.
class FileServer {
public:
    // The handlers capture this, so the object has to stay where it was built.
    FileServer()
    {
        for (const bool ranged : {true, false}) {
            backend.server().Get(ranged ? "/ranged/report.pdf" : "/plain/report.pdf",
                                 [this, ranged](const httplib::Request &request, httplib::Response &response) {
                                     serve(request, response, ranged);
                                 });
        }
        backend.server().Get("/gone", [](const httplib::Request &, httplib::Response &response) {
            response.status = 404;
            response.set_content("no such file", "text/plain");
        });
    }

    QString url(const char *path) const { return backend.baseUrl().toString() + QString::fromLatin1(path); }

    // For "bytes=20480-" the number parsing stops at the dash and gives 20480. The reply is then
    // 206 with "bytes 20480-262143/262144". With no range, a range from 0, or on /plain, the
    // offset stays 0 and the whole file goes out with 200.
    void serve(const httplib::Request &request, httplib::Response &response, bool ranged)
    {
        std::size_t offset = 0;
        const std::string range = request.get_header_value("Range");
        if (ranged && range.rfind("bytes=", 0) == 0)
            offset = std::stoul(range.substr(6));
        response.status = offset > 0 ? 206 : 200;
        if (offset > 0)
            response.set_header("Content-Range", "bytes " + std::to_string(offset) + "-" +
                                                     std::to_string(kFileSize - 1) + "/" + std::to_string(kFileSize));
        // sent counts the bytes of this reply alone, so the offset is added to find the place in
        // the file. The reply is chunked and carries no Content-Length.
        response.set_chunked_content_provider("application/pdf", [this, offset](std::size_t sent, httplib::DataSink &sink) {
            const std::size_t at = offset + sent;
            if (at >= body.size()) {
                sink.done();
                return true;
            }
            // The fixed chunk never passes the end as long as a slow run starts at a multiple of
            // 4096, such as 0. At full speed the rest goes out in one piece.
            const std::size_t chunk = slow ? 4096 : body.size() - at;
            if (slow)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            sink.write(body.data() + at, chunk);
            return true;
        });
    }

    const std::string body = fileBody();
    // Atomic because the test's thread changes it while the server's threads read it, even in the
    // middle of a reply.
    std::atomic<bool> slow{false};
    // Declared last so that it is destroyed first, while the body and the flag its handlers use
    // still exist.
    test::TestBackend backend;
};

// One event in flat form. A progress event leaves status empty, and a status event leaves progress
// at 0.
struct Update {
    QString type;
    QString taskId;
    QString status;
    double progress = 0;
};

// App's end and the native end of the engine's channels, a temporary target folder and store.
class TransferManagerPluginTest : public ::testing::Test {
protected:
    TransferManagerPluginTest() { engine::BinaryMessenger::link(app, native); }

    // The listener is attached before "start" is called, so updates sent from then on are
    // recorded. The list is not cleared here: after a restart it still holds the earlier run's
    // updates.
    std::unique_ptr<TransferManagerPlugin> startPlugin()
    {
        auto plugin = std::make_unique<TransferManagerPlugin>(&native, storeDir.filePath("transfers.sqlite"));
        engine::EventChannel(&app, TransferManagerPlugin::kUpdatesChannel)
            .listen({}, engine::StreamCallbacks{[this](const EncodableValue &event) {
                                                    const auto &map = *event.getIf<EncodableMap>();
                                                    Update update;
                                                    update.type = *map.find("type")->getIf<QString>();
                                                    if (update.type == "status") {
                                                        // A status event carries the id inside its task map,
                                                        // a progress event at the top level.
                                                        const auto &task = *map.find("task")->getIf<EncodableMap>();
                                                        update.taskId = *task.find("taskId")->getIf<QString>();
                                                        update.status = *map.find("status")->getIf<QString>();
                                                    } else {
                                                        update.taskId = *map.find("taskId")->getIf<QString>();
                                                        update.progress = *map.find("progress")->getIf<double>();
                                                    }
                                                    updates.push_back(update);
                                                },
                                                {},
                                                {}});
        EXPECT_EQ(call("start"), engine::MethodResponse::success(true));
        return plugin;
    }

    engine::MethodResponse call(const QString &method, const EncodableValue &arguments = {})
    {
        return test::runTask(engine::MethodChannel(&app, TransferManagerPlugin::kChannel).call(method, arguments));
    }

    // The directory is the absolute path of the temporary folder. Both kinds of update are asked
    // for, as the tests look at statuses and at progress.
    EncodableMap task(const QString &id, const QString &url, const QString &filename)
    {
        return EncodableMap{{"taskId", id},       {"url", url}, {"filename", filename}, {"directory", target.path()},
                            {"baseDirectory", "root"}, {"group", "default"}, {"updates", "statusAndProgress"},
                            {"allowPause", true}};
    }

    // An answer that is not a boolean fails the test and returns false. A refusal expected by a
    // test therefore cannot be confused with an error response.
    bool enqueue(const EncodableMap &task)
    {
        const engine::MethodResponse response = call("enqueue", EncodableMap{{"task", task}});
        const bool *accepted = response.result.getIf<bool>();
        EXPECT_TRUE(accepted) << "enqueue did not answer with a boolean";
        return accepted && *accepted;
    }

    // Later updates win; empty when the task has not reported a status yet.
    QString lastStatus(const QString &id) const
    {
        QString status;
        for (const Update &update : updates) {
            if (update.type == "status" && update.taskId == id)
                status = update.status;
        }
        return status;
    }

    // Compares with the latest status, so a state that passes quickly can be missed. Wait for one
    // in which the task stays, such as "complete".
    bool waitForStatus(const QString &id, const QString &status)
    {
        return test::waitUntil([&] { return lastStatus(id) == status; }, std::chrono::seconds(10));
    }

    QByteArray readFile(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Hidden files count, because the partial download is named like ".t1.part" and must be seen
    // if it is left over.
    QStringList filesInTarget() const { return QDir(target.path()).entryList(QDir::Files | QDir::Hidden); }

    FileServer server;
    QTemporaryDir storeDir;
    QTemporaryDir target;
    engine::BinaryMessenger app;
    engine::BinaryMessenger native;
    std::vector<Update> updates;
};

TEST_F(TransferManagerPluginTest, DownloadsToATemporaryNameAndRenamesWhenComplete)
{
    auto plugin = startPlugin();
    ASSERT_TRUE(enqueue(task("t1", server.url("/ranged/report.pdf"), "report.pdf")));
    ASSERT_TRUE(waitForStatus("t1", "complete"));
    // An exact list, so it also proves that the partial file is gone.
    EXPECT_EQ(filesInTarget(), QStringList{"report.pdf"});
    EXPECT_EQ(readFile(target.filePath("report.pdf")).toStdString(), server.body);
    EXPECT_EQ(call("filePath", EncodableMap{{"taskId", "t1"}}),
              engine::MethodResponse::success(target.filePath("report.pdf")));

    // The statuses went enqueued → running → complete, and the last progress is the whole file.
    QStringList statuses;
    // Starts outside the range from 0 to 1, so a run without progress updates fails the check
    // below.
    double progress = -2;
    for (const Update &update : updates) {
        if (update.type == "status")
            statuses << update.status;
        else
            progress = update.progress;
    }
    EXPECT_EQ(statuses, (QStringList{"enqueued", "running", "complete"}));
    EXPECT_EQ(progress, 1.0);

    // The same name again never overwrites: the second copy gets a number.
    ASSERT_TRUE(enqueue(task("t2", server.url("/ranged/report.pdf"), "report.pdf")));
    ASSERT_TRUE(waitForStatus("t2", "complete"));
    EXPECT_TRUE(QFile::exists(target.filePath("report (1).pdf")));
    EXPECT_EQ(filesInTarget().size(), 2);
}

TEST_F(TransferManagerPluginTest, ARunningTaskResumesWithRangeAfterARestart)
{
    server.slow = true;
    auto plugin = startPlugin();
    ASSERT_TRUE(enqueue(task("t1", server.url("/ranged/report.pdf"), "report.pdf")));
    const QString part = target.filePath(".t1.part");
    // More than 16 KiB means at least five slow chunks have arrived, out of 64, so the download is
    // under way but far from done.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(part).size() > 16 * 1024; }, std::chrono::seconds(10)));
    plugin.reset();  // the process ends mid-download
    // Measured after the plugin is gone, since more bytes may have been written between the wait
    // and the reset. This is the size from which the next run has to continue.
    const qint64 kept = QFileInfo(part).size();
    ASSERT_GT(kept, 0);
    // Both bounds are needed: an empty or a complete part would leave nothing to resume.
    ASSERT_LT(kept, kFileSize);

    server.slow = false;
    server.backend.clearRequests();
    // Drops the first run's updates, as the request log was dropped above, so what follows is
    // judged by the second run alone.
    updates.clear();
    plugin = startPlugin();
    const engine::MethodResponse records = call("allRecords");
    ASSERT_EQ(records.result.getIf<EncodableList>()->size(), 1u);
    ASSERT_TRUE(waitForStatus("t1", "complete"));
    const auto requests = server.backend.requests();
    ASSERT_EQ(requests.size(), 1u);
    // With 20480 bytes kept, the header must be "bytes=20480-". The single request and the equal
    // body together show that the rest was appended and nothing was fetched twice.
    EXPECT_EQ(requests[0].header("Range"), "bytes=" + std::to_string(kept) + "-");
    EXPECT_EQ(readFile(target.filePath("report.pdf")).toStdString(), server.body);
    EXPECT_EQ(filesInTarget(), QStringList{"report.pdf"});
}

TEST_F(TransferManagerPluginTest, AServerWithoutRangesMakesTheResumedTaskStartAgain)
{
    server.slow = true;
    auto plugin = startPlugin();
    ASSERT_TRUE(enqueue(task("t1", server.url("/plain/report.pdf"), "report.pdf")));
    const QString part = target.filePath(".t1.part");
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(part).size() > 16 * 1024; }, std::chrono::seconds(10)));
    plugin.reset();

    server.slow = false;
    plugin = startPlugin();
    // The updates were not cleared, but the interrupted run never got to "complete", so this waits
    // for the second one.
    ASSERT_TRUE(waitForStatus("t1", "complete"));
    // The server sent the whole file with 200. Had it been appended to the kept part, the result
    // would be longer than the body.
    EXPECT_EQ(readFile(target.filePath("report.pdf")).toStdString(), server.body);
}

TEST_F(TransferManagerPluginTest, ARunWithoutDownloadsNeverOpensTheStore)
{
    const QString store = storeDir.filePath("transfers.sqlite");
    auto plugin = startPlugin();
    // What the downloads service asks at every start, and what a stale toast may ask later.
    EXPECT_EQ(call("allRecords"), engine::MethodResponse::success(EncodableList{}));
    // An unknown id gives a success without a value, and cancelling it succeeds as well. Neither
    // may create the store.
    EXPECT_EQ(call("filePath", EncodableMap{{"taskId", "t1"}}), engine::MethodResponse::success());
    EXPECT_EQ(call("cancel", EncodableMap{{"taskIds", EncodableList{"t1"}}}), engine::MethodResponse::success(true));
    EXPECT_FALSE(QFileInfo::exists(store));
    // Qt keeps this list for the whole process, so a plugin must also remove its connection when
    // it is destroyed.
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty()) << "the SQL driver was loaded";

    // The first download creates the store, and the next run finds its record.
    ASSERT_TRUE(enqueue(task("t1", server.url("/ranged/report.pdf"), "report.pdf")));
    ASSERT_TRUE(waitForStatus("t1", "complete"));
    EXPECT_TRUE(QFileInfo::exists(store));
    plugin.reset();
    plugin = startPlugin();
    const engine::MethodResponse records = call("allRecords");
    ASSERT_NE(records.result.getIf<EncodableList>(), nullptr);
    ASSERT_EQ(records.result.getIf<EncodableList>()->size(), 1u);
    // This plugin did not run the download itself, so the path can come only from the stored
    // record.
    EXPECT_EQ(call("filePath", EncodableMap{{"taskId", "t1"}}),
              engine::MethodResponse::success(target.filePath("report.pdf")));
}

TEST_F(TransferManagerPluginTest, ALinkThatNoLongerAnswersEndsAsNotFound)
{
    auto plugin = startPlugin();
    ASSERT_TRUE(enqueue(task("t1", server.url("/gone"), "gone.pdf")));
    ASSERT_TRUE(waitForStatus("t1", "notFound"));
    EXPECT_TRUE(filesInTarget().isEmpty()) << filesInTarget().join(",").toStdString();
    // The task ended without a file, so there is no path to give.
    EXPECT_EQ(call("filePath", EncodableMap{{"taskId", "t1"}}), engine::MethodResponse::success());
}

TEST_F(TransferManagerPluginTest, CancelStopsTheTransferAndDeletesItsRecord)
{
    server.slow = true;
    auto plugin = startPlugin();
    ASSERT_TRUE(enqueue(task("t1", server.url("/ranged/report.pdf"), "report.pdf")));
    // Waits for bytes on disk, so that the empty folder checked at the end proves a deletion.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(target.filePath(".t1.part")).size() > 0; }));
    EXPECT_EQ(call("cancel", EncodableMap{{"taskIds", EncodableList{"t1"}}}), engine::MethodResponse::success(true));
    // Checked without waiting: the status must have been reported by the time the cancel call
    // answers.
    EXPECT_EQ(lastStatus("t1"), "canceled");
    EXPECT_TRUE(call("allRecords").result.getIf<EncodableList>()->empty());
    EXPECT_TRUE(filesInTarget().isEmpty());
}

TEST_F(TransferManagerPluginTest, RefusesUnsafeTasksAndKeepsFileNamesToTheirBaseName)
{
    auto plugin = startPlugin();
    const QString url = server.url("/ranged/report.pdf");
    // Refused in turn: two schemes other than HTTP, a name of dots alone, and an id with a path in
    // it, which would end up in the name of the partial file.
    EXPECT_FALSE(enqueue(task("a", "file:///etc/passwd", "x.pdf")));
    EXPECT_FALSE(enqueue(task("b", "ftp://127.0.0.1/x", "x.pdf")));
    EXPECT_FALSE(enqueue(task("c", url, "...")));
    EXPECT_FALSE(enqueue(task("../d", url, "x.pdf")));
    // The same task with a relative folder is refused, although its other fields are fine.
    EncodableMap relativeRoot = task("e", url, "x.pdf");
    relativeRoot.insert("directory", "relative/dir");
    EXPECT_FALSE(enqueue(relativeRoot));
    ASSERT_TRUE(enqueue(task("f", url, "x.pdf")));
    EXPECT_FALSE(enqueue(task("f", url, "y.pdf"))) << "an id in use is refused";

    // Slash and backslash both count as separators, and the part after the last one is kept. A
    // leading dot is dropped, so no hidden file appears, and control characters are removed:
    // "bad", a 0x01 byte, a newline and "name.pdf" become "badname.pdf".
    const struct {
        const char *given;
        const char *saved;
    } cases[] = {{"../../evil.sh", "evil.sh"}, {".bashrc", "bashrc"}, {"dir\\name.txt", "name.txt"},
                 {"bad\x01\nname.pdf", "badname.pdf"}};
    int n = 0;
    for (const auto &c : cases) {
        // The ids s0 to s3 differ from each other and from "f", because an id in use is refused.
        const QString id = QStringLiteral("s%1").arg(n++);
        ASSERT_TRUE(enqueue(task(id, url, QString::fromUtf8(c.given)))) << c.given;
        ASSERT_TRUE(waitForStatus(id, "complete")) << c.given;
        EXPECT_EQ(call("filePath", EncodableMap{{"taskId", id}}),
                  engine::MethodResponse::success(target.filePath(QString::fromUtf8(c.saved))))
            << c.given;
    }
}

}  // namespace
}  // namespace dorvo
