/*
 * Exercises the downloads notifier at three levels: against a fake client whose statuses the test
 * reports by hand, through QML views bound to the same container, and over the real channel and
 * plugin with a local HTTP server. A download runs as a coroutine that writes its outcome into a
 * shared record, and tests poll that record while events run. The log and the list of completed
 * paths are reached through free functions and not through the container, so tests look them up by
 * task id. The store of completed paths and the result texts are also checked on their own.
 */
#include <dorvo/engine/binary_messenger.h>
#include <dorvo/plugins/transfer_manager_plugin.h>
#include <dorvo/shell/app_localizations.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/downloads/downloads.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>
#include <dorvo/test/quick_items.h>
#include <dorvo/test/test_backend.h>

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>

#include "app_modules.h"

namespace dorvo::shell {
namespace {

using fakes::FakeTransferManagerClient;

// Log lines of the application logger while the fixture lives.
class DownloadsLogCapture {
public:
    // The listener holds this, so the object has to stay where it was built. lines is declared
    // before m_id and therefore exists before the first record can arrive.
    DownloadsLogCapture()
        : m_id(appLogger().addListener([this](const LogRecord &record) { lines.push_back(record.message); }))
    {
    }
    // Unregisters before lines is destroyed, so no later record is written into a dead vector.
    ~DownloadsLogCapture() { appLogger().removeListener(m_id); }
    bool contains(const QString &line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::vector<QString> lines;

private:
    int m_id;
};

// A download started through the notifier, and its outcome once it arrives.
struct PendingDownload {
    // Two levels of optional keep three cases apart: outer empty means still pending, inner empty
    // means the task was refused, and a value is the outcome of a task that ran.
    std::optional<std::optional<DownloadOutcome>> result;
};

// The strings and the record are taken by value so that the coroutine frame owns them; references
// to the caller's temporaries would dangle after the first suspension. The notifier is a plain
// pointer and has to live until the download ends.
QCoro::Task<void> runDownload(DownloadsNotifier *notifier, QString url, QString name, std::optional<QString> target,
                              std::shared_ptr<PendingDownload> pending)
{
    // Fills the outer optional even when the download yields none, which is how a refusal becomes
    // visible to the waiting test.
    pending->result = co_await notifier->download(std::move(url), std::move(name), std::move(target));
}

struct FakeFixture {
    // overrides() reads client, so client has to be declared, and thereby constructed, before
    // container.
    FakeFixture() : client(std::make_shared<FakeTransferManagerClient>()), container(overrides()) {}

    std::vector<state::Override> overrides()
    {
        // Converted to the interface pointer for the provider, while the fixture keeps the fake's
        // own type to steer it.
        return {transferManagerClientProvider.overrideWithValue(std::shared_ptr<TransferManagerClient>(client))};
    }

    DownloadsNotifier *notifier() { return container.read(downloadsProvider); }

    std::shared_ptr<PendingDownload> start(const QString &url, const QString &name,
                                           std::optional<QString> target = std::nullopt)
    {
        auto pending = std::make_shared<PendingDownload>();
        // The returned task is dropped on purpose: the coroutine starts at once and goes on by
        // itself as events are processed, and the test follows it through pending.
        runDownload(notifier(), url, name, std::move(target), pending);
        return pending;
    }

    // Needs at least one enqueued task, as back() on an empty vector is undefined. Tests wait for
    // the enqueueing or for its effect in the view first.
    QString lastTaskId() const { return client->enqueued.back().taskId; }
    double progress(const QString &id) { return container.read(downloadProgressProvider(id))->state(); }

    std::shared_ptr<FakeTransferManagerClient> client;
    state::Container container;
    DownloadsLogCapture log;
};

TEST(DownloadsNotifierTest, ACompletedDownloadYieldsItsPathAndLeavesTheState)
{
    FakeFixture f;
    auto pending = f.start("https://files.example.invalid/a.pdf", "a.pdf");
    // Enqueueing may happen after start() has returned, so the test waits for it before reading
    // the task.
    ASSERT_TRUE(test::waitUntil([&] { return f.client->enqueued.size() == 1; }));
    const DownloadTask task = f.client->enqueued[0];
    EXPECT_EQ(task.filename, "a.pdf");
    // Without a target path the file goes straight into the temporary base directory, under the
    // given name.
    EXPECT_EQ(task.directory, "");
    EXPECT_EQ(task.baseDirectory, BaseDirectory::temporary);
    EXPECT_EQ(task.group, "default");
    EXPECT_TRUE(task.allowPause);
    EXPECT_TRUE(task.updatesStatusAndProgress);
    EXPECT_EQ(f.notifier()->state().count(task.taskId), 1u);
    // What the indicator shows of it.
    ASSERT_EQ(f.notifier()->downloads().size(), 1);
    const QVariantMap shown = f.notifier()->downloads()[0].toMap();
    EXPECT_EQ(shown.value("taskId").toString(), task.taskId);
    EXPECT_EQ(shown.value("fileName").toString(), "a.pdf");

    f.client->reportProgress(task.taskId, 0.25);
    EXPECT_EQ(f.progress(task.taskId), 0.25);
    f.client->reportStatus(task.taskId, TaskStatus::running);
    // A running status is only an intermediate step and must not resume the caller.
    EXPECT_FALSE(pending->result.has_value());
    // Set before the status is reported, because the outcome of a completed download carries this
    // path.
    f.client->paths[task.taskId] = "/tmp/a.pdf";
    f.client->reportStatus(task.taskId, TaskStatus::complete);
    ASSERT_TRUE(test::waitUntil([&] { return pending->result.has_value(); }));
    // The wait proved the outer level; this one proves the inner level before it is dereferenced.
    ASSERT_TRUE(pending->result->has_value());
    EXPECT_EQ((*pending->result)->status, DownloadResultStatus::success);
    EXPECT_EQ((*pending->result)->path, QString("/tmp/a.pdf"));
    EXPECT_EQ((*pending->result)->task, task);
    EXPECT_TRUE(f.notifier()->state().empty());
    // The task has left the state by now, but its path can still be looked up by id.
    EXPECT_EQ(completedDownloadPaths().path(task.taskId), QString("/tmp/a.pdf"));
    EXPECT_TRUE(f.log.contains("Download task " + task.taskId + " status changed: running"));
    EXPECT_TRUE(f.log.contains("Download task " + task.taskId + " status changed: complete"));
}

TEST(DownloadsNotifierTest, ATargetPathSplitsIntoRootDirectoryAndBaseName)
{
    FakeFixture f;
    // The target wins over the given name: /home/u/Pictures/answer.png becomes the directory
    // /home/u/Pictures and the name answer.png, and ignored.bin is not used. The directory is
    // absolute, hence the root base directory.
    f.start("https://files.example.invalid/a", "ignored.bin", QString("/home/u/Pictures/answer.png"));
    ASSERT_TRUE(test::waitUntil([&] { return f.client->enqueued.size() == 1; }));
    EXPECT_EQ(f.client->enqueued[0].filename, "answer.png");
    EXPECT_EQ(f.client->enqueued[0].directory, "/home/u/Pictures");
    EXPECT_EQ(f.client->enqueued[0].baseDirectory, BaseDirectory::root);
}

TEST(DownloadsNotifierTest, FailuresAndRefusals)
{
    // Both end statuses map to the same error result without a path. Each gets a fresh fixture, so
    // the state starts empty.
    for (const TaskStatus status : {TaskStatus::notFound, TaskStatus::failed}) {
        FakeFixture f;
        auto pending = f.start("https://files.example.invalid/gone", "gone.pdf");
        ASSERT_TRUE(test::waitUntil([&] { return f.client->enqueued.size() == 1; }));
        f.client->reportStatus(f.lastTaskId(), status);
        ASSERT_TRUE(test::waitUntil([&] { return pending->result.has_value(); }));
        ASSERT_TRUE(pending->result->has_value());
        EXPECT_EQ((*pending->result)->status, DownloadResultStatus::error) << taskStatusName(status).toStdString();
        EXPECT_FALSE((*pending->result)->path.has_value());
        EXPECT_TRUE(f.notifier()->state().empty());
    }
    FakeFixture refused;
    // Makes the fake turn the task down, so there is no task whose failure could be reported. The
    // caller gets an empty optional, not an error outcome.
    refused.client->refuse = true;
    auto pending = refused.start("https://files.example.invalid/x", "x.pdf");
    ASSERT_TRUE(test::waitUntil([&] { return pending->result.has_value(); }));
    EXPECT_FALSE(pending->result->has_value()) << "a refused task yields none";
    EXPECT_TRUE(refused.notifier()->state().empty());
}

TEST(DownloadsNotifierTest, CancelCompletesTheCallerAtOnceAndTheLaterStatusChangesNothing)
{
    FakeFixture f;
    // Same URL and same name twice, so only the task id can tell the two apart.
    auto first = f.start("https://files.example.invalid/same.pdf", "same.pdf");
    auto second = f.start("https://files.example.invalid/same.pdf", "same.pdf");
    ASSERT_TRUE(test::waitUntil([&] { return f.client->enqueued.size() == 2; }));
    const DownloadTask one = f.client->enqueued[0];
    const DownloadTask two = f.client->enqueued[1];
    EXPECT_NE(one.taskId, two.taskId) << "two downloads of one URL are two tasks";
    EXPECT_EQ(f.notifier()->state().size(), 2u);

    f.notifier()->cancel(one);
    // Read without any waiting: cancel() takes the task out of the state itself and does not
    // depend on the client's confirmation.
    EXPECT_EQ(f.notifier()->state().count(one.taskId), 0u);
    ASSERT_TRUE(test::waitUntil([&] { return first->result.has_value(); }));
    EXPECT_EQ((*first->result)->status, DownloadResultStatus::canceled);
    EXPECT_EQ(f.client->canceled, std::vector<QString>{one.taskId});

    // The transfer manager's confirmation (and even a late completion) arrives afterwards.
    f.client->reportStatus(one.taskId, TaskStatus::canceled);
    f.client->paths[one.taskId] = "/tmp/late.pdf";
    f.client->reportStatus(one.taskId, TaskStatus::complete);
    // Lets queued work run first; otherwise the checks below could pass merely because the late
    // statuses had not been handled yet.
    QCoreApplication::processEvents();
    EXPECT_EQ((*first->result)->status, DownloadResultStatus::canceled);
    EXPECT_EQ(f.notifier()->state().size(), 1u) << "the other download is still there";
    EXPECT_FALSE(second->result.has_value());

    // A failing native cancel is logged and not passed on.
    f.client->failCancel = true;
    f.notifier()->cancel(two);
    ASSERT_TRUE(test::waitUntil([&] { return second->result.has_value(); }));
    EXPECT_EQ((*second->result)->status, DownloadResultStatus::canceled);
    // The end of the line is the error raised by the fake, so the log keeps the cause while the
    // caller just sees a cancellation.
    EXPECT_TRUE(f.log.contains("Failed to cancel task " + two.taskId + " natively: the transfer manager is gone"));
}

TEST(DownloadsNotifierTest, RestoresUnfinishedTasksWithTheirProgress)
{
    FakeFixture f;
    const auto task = [](const char *id) {
        DownloadTask t;
        t.taskId = id;
        t.url = "https://files.example.invalid/" + QString(id);
        t.filename = QString(id) + ".pdf";
        return t;
    };
    // Set before the notifier is first read, since restoring begins with it. Of the four records,
    // running and paused are unfinished and come back, while complete and failed are left out,
    // which gives the size of 2 below.
    f.client->records = {{task("running"), TaskStatus::running, 0.4},
                         {task("paused"), TaskStatus::paused, 0.1},
                         {task("done"), TaskStatus::complete, 1.0},
                         {task("broken"), TaskStatus::failed, 0.2}};
    DownloadsNotifier *notifier = f.notifier();
    ASSERT_TRUE(test::waitUntil([&] { return notifier->state().size() == 2; }));
    EXPECT_TRUE(notifier->started());
    // Each count is 0 or 1, so a sum of 2 means that both ids are present.
    EXPECT_EQ(notifier->state().count("running") + notifier->state().count("paused"), 2u);
    // The progress comes from the record; nothing has been reported in this run.
    EXPECT_EQ(f.progress("running"), 0.4);
    EXPECT_TRUE(f.log.contains("Restored 2 tasks from database."));

    // A restored download has no caller: its end only takes it out of the state.
    f.client->paths["running"] = "/tmp/running.pdf";
    f.client->reportStatus("running", TaskStatus::complete);
    ASSERT_TRUE(test::waitUntil([&] { return notifier->state().size() == 1; }));
    EXPECT_EQ(completedDownloadPaths().path("running"), QString("/tmp/running.pdf"));
}

TEST(CompletedDownloadPathsTest, TheFiftyFirstPathDropsTheFirst)
{
    CompletedDownloadPaths paths;
    // Fills the store exactly to its limit of 50, at which point nothing has been dropped yet.
    for (int i = 1; i <= 50; ++i)
        paths.insert(QString::number(i), QStringLiteral("/tmp/%1").arg(i));
    EXPECT_EQ(paths.path("1"), QString("/tmp/1"));
    // Entry 51 pushes out the entry inserted first. Path "1" was read just before and is dropped
    // all the same, so reading does not renew an entry. Afterwards "2" to "51" remain, which is
    // 50.
    paths.insert("51", "/tmp/51");
    EXPECT_EQ(paths.size(), 50u);
    EXPECT_FALSE(paths.path("1").has_value());
    EXPECT_EQ(paths.path("2"), QString("/tmp/2"));
    EXPECT_EQ(paths.path("51"), QString("/tmp/51"));
    // take() hands out the path and removes it, unlike path(), which leaves it in place.
    EXPECT_EQ(paths.take("2"), QString("/tmp/2"));
    EXPECT_FALSE(paths.path("2").has_value());
}

TEST(DownloadTextsTest, ResultTextsInBothLanguagesAndTheOpenFolderAction)
{
    AppLocalizationsEn en;
    AppLocalizationsDe de;
    EXPECT_EQ(en.downloadSucceeded("a.pdf"), "Successfully downloaded 'a.pdf'.");
    EXPECT_EQ(de.downloadSucceeded("a.pdf"), "'a.pdf' erfolgreich heruntergeladen.");
    EXPECT_EQ(en.fileDownloadCancelled(), "File download cancelled.");
    EXPECT_EQ(de.fileDownloadCancelled(), "Datei-Download abgebrochen.");
    EXPECT_EQ(en.fileOpened(), "File successfully opened.");
    EXPECT_EQ(de.fileOpenFailed(), "Datei konnte nicht geöffnet werden");
    EXPECT_EQ(en.downloadLinkFailed(), "Could not retrieve download link.");
    EXPECT_EQ(de.unexpectedError(), "Ein unerwarteter Fehler ist aufgetreten.");
    EXPECT_EQ(en.activeDownloads("3"), "3 active downloads");
    EXPECT_EQ(de.activeDownloads("3"), "3 aktive Downloads");

    std::vector<std::pair<QString, QString>> revealed;
    // Replaces the reveal function with one that writes into a local vector, so pressing the
    // action opens no file manager.
    setRevealFileFunction([&](const QString &file, const QString &folder) { revealed.emplace_back(file, folder); });
    const ui_kit::ToastAction action = openFolderAction("/home/u/Downloads/a.pdf", de);
    EXPECT_EQ(action.label, "Ordner öffnen");
    action.onPressed();
    // Reset before the assertion below, which could leave the test early. A function left in place
    // would refer to revealed after it is gone.
    setRevealFileFunction({});
    ASSERT_EQ(revealed.size(), 1u);
    // The folder handed over is the parent of the file.
    EXPECT_EQ(revealed[0], std::make_pair(QString("/home/u/Downloads/a.pdf"), QString("/home/u/Downloads")));
}

// Repeater rows are visual children only.
QList<QQuickItem *> rowsOf(QQuickItem *root)
{
    // Walks childItems() depth first, because a search through QObject children would miss rows
    // that a Repeater made. The result follows the order of the visual children.
    QList<QQuickItem *> rows;
    for (QQuickItem *item : root->childItems()) {
        if (item->objectName() == QLatin1String("downloadRow"))
            rows.append(item);
        // Goes down into matching rows as well, so the walk covers the whole visual tree.
        rows.append(rowsOf(item));
    }
    return rows;
}

// The panel that screens place, over the app's container: it shows the notifier's downloads with
// the progress of each, and its cancel reaches the notifier.
// App's QML over a fake downloads service: `qml` made into an item in an engine of its own.
class DownloadsViewHost {
public:
    // The container is attached to the engine before the component is created, so the view finds
    // the notifier while it is being built. The style is likewise set before any control loads.
    explicit DownloadsViewHost(const QByteArray &qml)
    {
        dorvo::app::importQmlModules();
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        engine.addImportPath(QStringLiteral("qrc:/"));
        state::Container::setForEngine(engine, &f.container);
        QQmlComponent component(&engine);
        // The text is compiled at once; the URL names it in error messages and is the base for
        // relative paths.
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/View.qml")));
        // Gives null when the QML is faulty. Tests assert on object and print error, which holds
        // the reason.
        object.reset(component.create());
        error = component.errorString().toStdString();
        QCoreApplication::processEvents();
    }
    // Null when the root object is not a visual item.
    QQuickItem *item() const { return qobject_cast<QQuickItem *>(object.get()); }

    // Declared first and so destroyed last: the view and its engine go before the container that
    // they read from.
    FakeFixture f;
    QQmlEngine engine;
    std::unique_ptr<QObject> object;
    std::string error;
};

TEST(ActiveDownloadsViewTest, ShowsTheRunningDownloadsAndCancelsThem)
{
    DownloadsViewHost host("import QtQuick\nimport Dorvo.Shell.Downloads\nActiveDownloads { width: 360; isExpanded: true }");
    ASSERT_TRUE(host.object) << host.error;
    FakeFixture &f = host.f;
    QQuickItem *view = host.item();
    EXPECT_EQ(view->property("count").toInt(), 0);
    // With nothing running the panel hides itself, so a screen can place it permanently.
    EXPECT_FALSE(view->isVisible());

    auto pending = f.start("https://files.example.invalid/a.pdf", "a.pdf");
    ASSERT_TRUE(test::waitUntil([&] { return view->property("count").toInt() == 1; }));
    EXPECT_EQ(view->property("title").toString(), "a.pdf");
    const QString id = f.lastTaskId();
    f.client->reportProgress(id, 0.3);
    // The rows may be built later than the count changes, so they are waited for separately.
    ASSERT_TRUE(test::waitUntil([&] { return rowsOf(view).size() == 1; }));
    EXPECT_DOUBLE_EQ(rowsOf(view)[0]->property("progress").toDouble(), 0.3);

    // Emits the panel's signal with the task id, as its cancel button would; the view's own
    // handler has to pass it to the notifier.
    QMetaObject::invokeMethod(view, "cancelRequested", Q_ARG(QString, id));
    ASSERT_TRUE(test::waitUntil([&] { return pending->result.has_value(); }));
    EXPECT_EQ((*pending->result)->status, DownloadResultStatus::canceled);
    EXPECT_EQ(f.client->canceled, std::vector<QString>{id});
    EXPECT_TRUE(test::waitUntil([&] { return view->property("count").toInt() == 0; }));
}

// The chat side panel builds the running downloads' panel only while one runs.
TEST(ActiveDownloadsViewTest, TheChatSidePanelBuildsTheDownloadsPanelWhileOneRuns)
{
    DownloadsViewHost host("import QtQuick\nimport Dorvo.Shell.Navigation\nChatSidePanel { width: 220; height: 600 }");
    ASSERT_TRUE(host.object) << host.error;
    FakeFixture &f = host.f;
    QQuickItem *panel = host.item();
    QQuickItem *slot = test::findItem(panel, QStringLiteral("activeDownloadsSlot"));
    ASSERT_NE(slot, nullptr);
    // The slot has no item while nothing runs: the panel is not merely hidden but not built.
    EXPECT_EQ(slot->property("item").value<QObject *>(), nullptr);

    auto pending = f.start("https://files.example.invalid/a.pdf", "a.pdf");
    ASSERT_TRUE(test::waitUntil([&] { return slot->property("item").value<QObject *>() != nullptr; }));
    // This pointer is good until the download ends, when the slot drops its item.
    QObject *downloads = slot->property("item").value<QObject *>();
    EXPECT_EQ(downloads->property("title").toString(), "a.pdf");
    EXPECT_TRUE(downloads->property("visible").toBool());

    QMetaObject::invokeMethod(downloads, "cancelRequested", Q_ARG(QString, f.lastTaskId()));
    ASSERT_TRUE(test::waitUntil([&] { return pending->result.has_value(); }));
    EXPECT_TRUE(test::waitUntil([&] { return slot->property("item").value<QObject *>() == nullptr; }));
}

// The notifier over the real channel and plugin: a download left running by one run is restored
// by the next, resumes and completes.
TEST(DownloadsOverThePluginTest, ADownloadRunningAtQuitIsRestoredAndCompletes)
{
    // 512 KiB, large enough for the slow mode below to be interrupted midway.
    const std::string body(512 * 1024, 'x');
    // Atomic because the server's thread reads it while the test thread changes it. Both body and
    // slow are declared before the backend, whose handler refers to them, and so outlive it.
    std::atomic<bool> slow{true};
    test::TestBackend backend;
    backend.server().Get("/file.bin", [&](const httplib::Request &request, httplib::Response &response) {
        std::size_t offset = 0;
        const std::string range = request.get_header_value("Range");
        // Answers a resume request from its offset. For "bytes=40960-", stoul stops at the dash
        // and gives 40960, and the reply is 206 with "bytes 40960-524287/524288". Without a Range
        // header the offset stays 0.
        if (range.rfind("bytes=", 0) == 0) {
            offset = std::stoul(range.substr(6));
            response.status = 206;
            response.set_header("Content-Range", "bytes " + std::to_string(offset) + "-" +
                                                     std::to_string(body.size() - 1) + "/" + std::to_string(body.size()));
        }
        // The provider runs after the handler has returned, so offset is captured by value. sent
        // counts the bytes of this response alone, hence the sum for the position in the body.
        response.set_chunked_content_provider("application/octet-stream", [&, offset](std::size_t sent, httplib::DataSink &sink) {
            const std::size_t at = offset + sent;
            if (at >= body.size()) {
                sink.done();
                return true;
            }
            if (slow)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The slow mode sends 4096 bytes every 20 ms, so the 128 pieces take at least 2.5
            // seconds. Otherwise the whole rest goes out in one write.
            sink.write(body.data() + at, slow ? std::min<std::size_t>(4096, body.size() - at) : body.size() - at);
            return true;
        });
    });
    // Both directories live outside the block below, so the second run finds the task database and
    // the partial file of the first.
    QTemporaryDir store;
    QTemporaryDir target;
    const QString storePath = store.filePath("transfers.sqlite");
    const QString url = backend.baseUrl().toString() + "/file.bin";
    QString taskId;
    {
        // The first run. At the end of the block its objects are destroyed in reverse order: the
        // container goes before the plugin, and the plugin before the messengers it talks through.
        engine::BinaryMessenger app;
        engine::BinaryMessenger native;
        engine::BinaryMessenger::link(app, native);
        plugins::TransferManagerPlugin plugin(&native, storePath);
        auto client = std::make_shared<ChannelTransferManagerClient>(&app);
        state::Container container({transferManagerClientProvider.overrideWithValue(
            std::shared_ptr<TransferManagerClient>(client))});
        auto pending = std::make_shared<PendingDownload>();
        // The name is left empty, as the target path supplies big.bin.
        runDownload(container.read(downloadsProvider), url, "", target.filePath("big.bin"), pending);
        ASSERT_TRUE(test::waitUntil([&] { return container.read(downloadsProvider)->state().size() == 1; }));
        // The state is keyed by task id. It is copied out because the second run has to be checked
        // for the same task.
        taskId = container.read(downloadsProvider)->state().begin()->first;
        // The body is chunked (no size, so no fraction): watch the part file grow instead.
        const QString part = target.filePath("." + taskId + ".part");
        ASSERT_TRUE(test::waitUntil([&] { return QFileInfo(part).size() > 32 * 1024; }, std::chrono::seconds(10)));
        // Without a known size the progress stays at -1.0.
        EXPECT_EQ(container.read(downloadProgressProvider(taskId))->state(), -1.0);
        EXPECT_FALSE(pending->result.has_value());
    }  // the client quits mid-download

    // Changed between the two runs, so the resumed request gets its rest quickly.
    slow = false;
    // Starts listening before the second container exists, so the line about restoring cannot be
    // missed.
    DownloadsLogCapture log;
    engine::BinaryMessenger app;
    engine::BinaryMessenger native;
    engine::BinaryMessenger::link(app, native);
    // Opens the same database file as the first run, which is the link between the two.
    plugins::TransferManagerPlugin plugin(&native, storePath);
    auto client = std::make_shared<ChannelTransferManagerClient>(&app);
    state::Container container(
        {transferManagerClientProvider.overrideWithValue(std::shared_ptr<TransferManagerClient>(client))});
    DownloadsNotifier *notifier = container.read(downloadsProvider);
    // Has to come before the wait for an empty state: that state is also empty before restoring,
    // so the other wait would succeed at once and prove nothing.
    ASSERT_TRUE(test::waitUntil([&] { return log.contains("Restored 1 tasks from database."); }));
    ASSERT_TRUE(test::waitUntil([&] { return notifier->state().empty(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(log.contains("Download task " + taskId + " status changed: complete"));
    EXPECT_EQ(completedDownloadPaths().path(taskId), target.filePath("big.bin"));
    QFile file(target.filePath("big.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing the whole content shows that the resumed part was joined at the right offset, with
    // no gap and no overlap.
    EXPECT_EQ(file.readAll().toStdString(), body);
    const auto requests = backend.requests();
    // One request per run at the least. A Range header on the last one shows that the download
    // went on from the partial file instead of starting over.
    ASSERT_GE(requests.size(), 2u);
    EXPECT_TRUE(requests.back().hasHeader("Range"));
}

}  // namespace
}  // namespace dorvo::shell
