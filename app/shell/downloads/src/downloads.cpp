/*
 * Runs downloads through the transfer manager and lets a coroutine wait for each outcome.
 * download() registers the task in the state and a waiter in m_waiters under the same task id,
 * hands the task to the client and suspends. Updates return through onStatus(), which stores the
 * outcome in the waiter and queues the caller's resumption. Coroutines that touch the notifier
 * after a suspension check an alive token first. The completed paths, the installed client and the
 * reveal function are held once per process.
 */
#include "dorvo/shell/downloads/downloads.h"

#include <dorvo/shell/app_localizations.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/state/qml_operation.h>

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace dorvo::shell {

namespace {

std::mutex &revealMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hold revealMutex() while using the returned reference.
RevealFileFunction &revealFunction()
{
    static RevealFileFunction reveal;
    return reveal;
}

}  // namespace

// Recording a known id again replaces its path but keeps its place in the order, and evicts
// nothing. With 50 entries, a new id makes 51 and the front one, the oldest, is dropped.
void CompletedDownloadPaths::insert(const QString &taskId, const QString &path)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto &e) { return e.first == taskId; });
    if (it != m_entries.end()) {
        it->second = path;
        return;
    }
    m_entries.emplace_back(taskId, path);
    if (m_entries.size() > kLimit)
        m_entries.erase(m_entries.begin());
}

std::optional<QString> CompletedDownloadPaths::take(const QString &taskId)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto &e) { return e.first == taskId; });
    if (it == m_entries.end())
        return std::nullopt;
    // Copied out first, since erasing the entry invalidates the iterator.
    QString path = it->second;
    m_entries.erase(it);
    return path;
}

std::optional<QString> CompletedDownloadPaths::path(const QString &taskId) const
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto &e) { return e.first == taskId; });
    return it == m_entries.end() ? std::nullopt : std::optional<QString>(it->second);
}

CompletedDownloadPaths &completedDownloadPaths()
{
    static CompletedDownloadPaths paths;
    return paths;
}

namespace {

std::shared_ptr<TransferManagerClient> &transferManagerSlot()
{
    static std::shared_ptr<TransferManagerClient> client;
    return client;
}

}  // namespace

std::shared_ptr<TransferManagerClient> appTransferManagerClient()
{
    return transferManagerSlot();
}

void setAppTransferManagerClient(std::shared_ptr<TransferManagerClient> client)
{
    transferManagerSlot() = std::move(client);
}

const state::Provider<std::shared_ptr<TransferManagerClient>> transferManagerClientProvider(
    QStringLiteral("transferManagerClientProvider"), [](state::Ref) { return appTransferManagerClient(); },
    state::Lifetime::KeepAlive);

// Progress values outlive their readers: a row that appears later shows the last one reported.
const state::NotifierProviderFamily<DownloadProgressNotifier, QString> downloadProgressProvider(
    QStringLiteral("downloadProgressProvider"), state::Lifetime::KeepAlive);

const state::NotifierProvider<DownloadsNotifier> downloadsProvider(
    QStringLiteral("downloadsProvider"), [](state::Ref) { return std::make_unique<DownloadsNotifier>(); },
    state::Lifetime::KeepAlive);

// The listeners capture this notifier, and the shared client can outlive it, so they are emptied
// here.
DownloadsNotifier::~DownloadsNotifier()
{
    if (m_client)
        m_client->setListeners({}, {});
}

DownloadsState DownloadsNotifier::build()
{
    // The wiring happens once, however often the state is rebuilt. The client read here is kept
    // for the notifier's whole life; if it is null, download() gives none.
    if (!m_started) {
        m_started = true;
        m_client = ref().read(transferManagerClientProvider);
        if (m_client) {
            // Set before start() runs, so that updates sent while the transfer manager starts up
            // already find their listeners.
            m_client->setListeners([this](const DownloadTask &task, TaskStatus status) { onStatus(task, status); },
                                   [this](const QString &taskId, double progress) { onProgress(taskId, progress); });
        }
        // The rest runs once this build has given its empty state, which would otherwise
        // overwrite what it restores.
        QTimer::singleShot(0, this, [this] { start(); });
    }
    return {};
}

QCoro::Task<void> DownloadsNotifier::start()
{
    if (!m_client)
        co_return;
    // The notifier can be gone after any co_await below, so members are used only once the token
    // is checked. The local client pointer keeps the client alive during its own calls.
    const state::AliveToken alive = aliveToken();
    std::shared_ptr<TransferManagerClient> client = m_client;
    std::vector<TaskRecord> records;
    try {
        co_await client->start();
        records = co_await client->allRecords();
    } catch (const std::exception &error) {
        if (alive)
            appLogger().error(QStringLiteral("Failed to start the transfer manager"), LogError(error));
        co_return;
    }
    if (!alive)
        co_return;
    DownloadsState restored;
    for (const TaskRecord &record : records) {
        // Downloads of this run are in the state already, with their waiters.
        if (isFinalTaskStatus(record.status) || state().count(record.task.taskId))
            continue;
        // A restored task gets no waiter, as the caller that asked for it is gone; its final
        // status only takes it out of the state.
        restored[record.task.taskId] = record.task;
        setProgress(record.task.taskId, record.progress);
    }
    if (restored.empty())
        co_return;
    DownloadsState next = state();
    next.insert(restored.begin(), restored.end());
    setState(std::move(next));
    appLogger().info(QStringLiteral("Restored %1 tasks from database.").arg(restored.size()));
}

QCoro::Task<std::optional<DownloadOutcome>> DownloadsNotifier::download(QString url, QString fileName,
                                                                         std::optional<QString> targetPath)
{
    // A target of "/data/a/report.pdf" gives the file name "report.pdf" in the directory "/data/a"
    // under the root base, and `fileName` is ignored. Without a target the directory is empty,
    // which means the temporary directory itself.
    const DownloadTask task =
        targetPath ? DownloadTask::create(std::move(url), QFileInfo(*targetPath).fileName(),
                                          QFileInfo(*targetPath).absolutePath(), BaseDirectory::root)
                   : DownloadTask::create(std::move(url), std::move(fileName), QString(), BaseDirectory::temporary);
    const QString id = task.taskId;
    const state::AliveToken alive = aliveToken();
    std::shared_ptr<TransferManagerClient> client = m_client;
    if (!client)
        co_return std::nullopt;
    // Registered before the task is handed over, because a status may arrive while enqueue() is
    // still pending. Its outcome then waits in the waiter, and the co_await further down returns
    // without suspending.
    auto waiter = std::make_shared<Waiter>();
    m_waiters[id] = waiter;
    DownloadsState next = state();
    next[id] = task;
    setState(std::move(next));

    bool accepted = false;
    try {
        accepted = co_await client->enqueue(task);
    } catch (...) {
        // A throwing enqueue() leaves neither waiter nor task behind, and the caller receives the
        // exception.
        if (alive) {
            m_waiters.erase(id);
            removeTask(id);
        }
        throw;
    }
    if (!alive)
        co_return std::nullopt;
    if (!accepted) {
        m_waiters.erase(id);
        removeTask(id);
        co_return std::nullopt;
    }
    // A named awaiter: g++ 12 destroys a temporary one holding the shared waiter twice, which
    // freed the waiter while the completing call still held it.
    WaiterAwaiter awaiter{waiter};
    DownloadOutcome outcome = co_await awaiter;
    if (alive) {
        // cancel() may have taken the waiter out already, so the entry is erased only if it still
        // holds this very waiter.
        if (const auto it = m_waiters.find(id); it != m_waiters.end() && it->second == waiter)
            m_waiters.erase(it);
        removeTask(id);
    }
    co_return outcome;
}

// The task and its waiter go before the transfer manager is asked, so the caller gets its result
// even when the native cancel fails; that failure is only logged. A canceled status arriving later
// finds nothing left to do. No member is used after the co_await, hence no alive token.
QCoro::Task<void> DownloadsNotifier::cancel(DownloadTask task)
{
    const QString id = task.taskId;
    removeTask(id);
    if (const auto it = m_waiters.find(id); it != m_waiters.end()) {
        // This copy keeps the waiter alive once its map entry is erased.
        const std::shared_ptr<Waiter> waiter = it->second;
        m_waiters.erase(it);
        completeWaiter(waiter, DownloadOutcome{std::nullopt, DownloadResultStatus::canceled, task});
    }
    std::shared_ptr<TransferManagerClient> client = m_client;
    if (!client)
        co_return;
    try {
        co_await client->cancel(id);
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Failed to cancel task %1 natively: %2").arg(id, QString::fromUtf8(error.what())));
    }
}

QVariantList DownloadsNotifier::downloads() const
{
    QVariantList list;
    for (const auto &[id, task] : state())
        list.append(QVariantMap{{QStringLiteral("taskId"), id}, {QStringLiteral("fileName"), task.filename}});
    return list;
}

QCoro::QmlTask DownloadsNotifier::cancelDownload(const QString &taskId)
{
    return state::qmlOperation(this, cancelForView(taskId));
}

QCoro::Task<ui_kit::UiResult> DownloadsNotifier::cancelForView(QString taskId)
{
    const auto it = state().find(taskId);
    // An unknown id counts as success: the download may have ended before the view's request
    // arrived.
    if (it == state().end())
        co_return ui_kit::UiResult::success();
    // cancel() takes the task by value, so it has its own copy when it erases the entry the
    // iterator points to.
    co_await cancel(it->second);
    co_return ui_kit::UiResult::success();
}

// Only final statuses act here. A failed or canceled task is settled at once, while a complete one
// first needs its path, which takes another call to the client. Enqueued, running, waiting and
// paused tasks stay in the state untouched.
void DownloadsNotifier::onStatus(const DownloadTask &task, TaskStatus status)
{
    appLogger().info(QStringLiteral("Download task %1 status changed: %2").arg(task.taskId, taskStatusName(status)));
    switch (status) {
    case TaskStatus::complete:
        // Not awaited: the coroutine goes on by itself after this listener returns, with its own
        // copy of the task.
        onComplete(task);
        break;
    case TaskStatus::notFound:
    case TaskStatus::failed:
        completeWaiter(task.taskId, DownloadOutcome{std::nullopt, DownloadResultStatus::error, task});
        removeTask(task.taskId);
        break;
    case TaskStatus::canceled:
        completeWaiter(task.taskId, DownloadOutcome{std::nullopt, DownloadResultStatus::canceled, task});
        removeTask(task.taskId);
        break;
    default:
        break;
    }
}

QCoro::Task<void> DownloadsNotifier::onComplete(DownloadTask task)
{
    const state::AliveToken alive = aliveToken();
    std::shared_ptr<TransferManagerClient> client = m_client;
    std::optional<QString> path;
    try {
        path = co_await client->filePath(task.taskId);
    } catch (const std::exception &error) {
        // The path stays empty after a failure, so the download ends below as an error instead of
        // leaving its caller waiting.
        if (alive)
            appLogger().error(QStringLiteral("Failed to read the path of download task %1").arg(task.taskId),
                              LogError(error));
    }
    if (!alive)
        co_return;
    // Recorded before the waiter is completed, so the path is there to take when the caller
    // resumes.
    if (path)
        completedDownloadPaths().insert(task.taskId, *path);
    completeWaiter(task.taskId, DownloadOutcome{path, path ? DownloadResultStatus::success : DownloadResultStatus::error, task});
    removeTask(task.taskId);
}

void DownloadsNotifier::onProgress(const QString &taskId, double progress)
{
    setProgress(taskId, progress);
}

void DownloadsNotifier::completeWaiter(const QString &taskId, DownloadOutcome outcome)
{
    if (const auto it = m_waiters.find(taskId); it != m_waiters.end())
        completeWaiter(it->second, std::move(outcome));
}

// The first outcome wins; a second one for the same waiter is ignored.
void DownloadsNotifier::completeWaiter(const std::shared_ptr<Waiter> &waiter, DownloadOutcome outcome)
{
    if (waiter->completed())
        return;
    waiter->outcome = std::move(outcome);
    // The caller goes on after this listener has returned, so that it never runs inside it.
    QMetaObject::invokeMethod(
        this,
        [waiter] {
            // The handle is null if the caller has not suspended yet, as when the outcome came
            // during enqueue(). Nothing is resumed then, since await_ready() will see the stored
            // outcome. Clearing the handle ensures that it is resumed only once.
            if (auto handle = std::exchange(waiter->handle, {}))
                handle.resume();
        },
        Qt::QueuedConnection);
}

void DownloadsNotifier::removeTask(const QString &taskId)
{
    // An absent id must not cause a state change. Several paths may remove the same task: after a
    // failure, onStatus() does it first and the resumed download() tries again.
    if (!state().count(taskId))
        return;
    DownloadsState next = state();
    next.erase(taskId);
    setState(std::move(next));
}

void DownloadsNotifier::setProgress(const QString &taskId, double progress)
{
    // A late update can come when the notifier is no longer mounted, and `ref()` is not to be used
    // then.
    if (!mounted())
        return;
    ref().read(downloadProgressProvider(taskId))->set(progress);
}

void setRevealFileFunction(RevealFileFunction reveal)
{
    std::lock_guard lock(revealMutex());
    revealFunction() = std::move(reveal);
}

ui_kit::ToastAction openFolderAction(const QString &filePath, const AppLocalizations &texts)
{
    return ui_kit::ToastAction{texts.openFolder(), [filePath] {
                                   RevealFileFunction reveal;
                                   {
                                       // The function is copied under the lock and called outside
                                       // it: a reveal function that itself called
                                       // setRevealFileFunction() would otherwise deadlock on the
                                       // non-recursive mutex.
                                       std::lock_guard lock(revealMutex());
                                       reveal = revealFunction();
                                   }
                                   // Until a function is set, the action does nothing. For
                                   // "/data/a/report.pdf" the folder passed is "/data/a".
                                   if (reveal)
                                       reveal(filePath, QFileInfo(filePath).absolutePath());
                               }};
}

}  // namespace dorvo::shell

#include "dorvo/shell/downloads/moc_downloads.cpp"
