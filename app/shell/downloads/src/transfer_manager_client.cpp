/*
 * Talks to the transfer manager over two channels. Requests go out as plugin calls whose answers
 * are decoded here, while statuses and progress arrive as events on the updates channel, opened by
 * the first setListeners() call that has a messenger. Tasks cross as maps, written by toMap() and
 * read back by taskOf(), so the two must agree on keys and words. Decoding is lenient: an entry
 * that cannot be read is skipped and does not fail the rest. The in-memory fake follows the same
 * interface and records the calls made to it.
 */
#include "dorvo/shell/downloads/transfer_manager_client.h"

#include <dorvo/engine/event_channel.h>
#include <dorvo/shell/services/channel_call.h>

#include <QUuid>

#include <stdexcept>

namespace dorvo::shell {

namespace {

const QString kChannel = QStringLiteral("ai.dorvo/transfer_manager");
const QString kUpdatesChannel = QStringLiteral("ai.dorvo/transfer_manager/updates");

// Used in both directions, for names and for decoding. A status missing from this table would get
// an empty name, and its events and records would be dropped.
constexpr std::pair<TaskStatus, const char *> kStatusNames[] = {
    {TaskStatus::enqueued, "enqueued"},   {TaskStatus::running, "running"},
    {TaskStatus::complete, "complete"},   {TaskStatus::notFound, "notFound"},
    {TaskStatus::failed, "failed"},       {TaskStatus::canceled, "canceled"},
    {TaskStatus::waitingToRetry, "waitingToRetry"}, {TaskStatus::paused, "paused"},
};

std::optional<TaskStatus> statusOf(const QString &name)
{
    for (const auto &[status, text] : kStatusNames) {
        if (name == QLatin1String(text))
            return status;
    }
    return std::nullopt;
}

// A missing key and a value that is not text both give an empty string, so callers cannot tell
// them apart.
QString textAt(const engine::EncodableMap &map, const char *key)
{
    const engine::EncodableValue *value = map.find(key);
    const QString *text = value ? value->getIf<QString>() : nullptr;
    return text ? *text : QString();
}

engine::EncodableMap toMap(const DownloadTask &task)
{
    return engine::EncodableMap{
        {"taskId", task.taskId},
        {"url", task.url},
        {"filename", task.filename},
        {"directory", task.directory},
        {"baseDirectory", task.baseDirectory == BaseDirectory::root ? "root" : "temporary"},
        {"group", task.group},
        {"updates", task.updatesStatusAndProgress ? "statusAndProgress" : "status"},
        {"allowPause", task.allowPause}};
}

// None for a null value, a value that is not a map, or a task without an id, since everything else
// finds tasks by id.
std::optional<DownloadTask> taskOf(const engine::EncodableValue *value)
{
    const auto *map = value ? value->getIf<engine::EncodableMap>() : nullptr;
    if (!map || textAt(*map, "taskId").isEmpty())
        return std::nullopt;
    DownloadTask task;
    task.taskId = textAt(*map, "taskId");
    task.url = textAt(*map, "url");
    task.filename = textAt(*map, "filename");
    task.directory = textAt(*map, "directory");
    // Any word other than "root", including a missing one, reads as temporary.
    task.baseDirectory = textAt(*map, "baseDirectory") == QLatin1String("root") ? BaseDirectory::root
                                                                                 : BaseDirectory::temporary;
    // A missing group becomes empty, not "default", so status events for such a task are not
    // passed to the listener.
    task.group = textAt(*map, "group");
    task.updatesStatusAndProgress = textAt(*map, "updates") == QLatin1String("statusAndProgress");
    const engine::EncodableValue *pause = map->find("allowPause");
    // Absent or not a bool means false here, although a newly created task defaults to true.
    task.allowPause = pause && pause->getIf<bool>() && *pause->getIf<bool>();
    return task;
}

}  // namespace

QString taskStatusName(TaskStatus status)
{
    for (const auto &[value, text] : kStatusNames) {
        if (value == status)
            return QString::fromLatin1(text);
    }
    return {};
}

// Waiting and paused tasks are not final, so they are among those restored when downloads start.
bool isFinalTaskStatus(TaskStatus status)
{
    return status == TaskStatus::complete || status == TaskStatus::notFound || status == TaskStatus::failed ||
           status == TaskStatus::canceled;
}

DownloadTask DownloadTask::create(QString url, QString filename, QString directory, BaseDirectory baseDirectory)
{
    DownloadTask task;
    // The id is a random UUID in its plain hyphenated form. It is the key under which state,
    // waiters, progress and paths are kept. The group keeps its default, which the status filter
    // in setListeners() requires.
    task.taskId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    task.url = std::move(url);
    task.filename = std::move(filename);
    task.directory = std::move(directory);
    task.baseDirectory = baseDirectory;
    return task;
}

ChannelTransferManagerClient::ChannelTransferManagerClient(engine::BinaryMessenger *messenger)
    : m_messenger(messenger)
{
}

ChannelTransferManagerClient::~ChannelTransferManagerClient()
{
    // Nothing to cancel if the stream was never opened, or if the messenger has been destroyed,
    // which makes the QPointer null.
    if (m_listening && m_messenger)
        engine::EventChannel(m_messenger, kUpdatesChannel).cancel();
}

// The functions are replaced inside the shared Listeners object, so a stream that is already open
// calls the new ones without listening again. Passing empty functions silences the client but
// leaves the stream open.
void ChannelTransferManagerClient::setListeners(StatusListener onStatus, ProgressListener onProgress)
{
    m_listeners->onStatus = std::move(onStatus);
    m_listeners->onProgress = std::move(onProgress);
    if (m_listening || !m_messenger)
        return;
    m_listening = true;
    // The callbacks hold the listeners, not the client: an event in flight after the client is
    // gone finds them empty.
    std::weak_ptr<Listeners> listeners = m_listeners;
    engine::EventChannel(m_messenger, kUpdatesChannel)
        .listen({}, engine::StreamCallbacks{[listeners](const engine::EncodableValue &event) {
                                                // The locked pointer keeps the listeners alive for
                                                // the length of the call, even if the client is
                                                // destroyed from inside it.
                                                const auto target = listeners.lock();
                                                const auto *map = event.getIf<engine::EncodableMap>();
                                                if (!target || !map)
                                                    return;
                                                if (textAt(*map, "type") == QLatin1String("status")) {
                                                    const auto task = taskOf(map->find("task"));
                                                    const auto status = statusOf(textAt(*map, "status"));
                                                    // A status is passed on only if its task and its
                                                    // name could both be read, the task is in the
                                                    // default group and a listener is set.
                                                    if (task && status && task->group == QLatin1String("default") &&
                                                        target->onStatus)
                                                        target->onStatus(*task, *status);
                                                } else if (textAt(*map, "type") == QLatin1String("progress")) {
                                                    const engine::EncodableValue *progress = map->find("progress");
                                                    // Progress that is missing or not a double is
                                                    // dropped; reporting it as zero would show a wrong
                                                    // fraction.
                                                    if (progress && progress->getIf<double>() && target->onProgress)
                                                        target->onProgress(textAt(*map, "taskId"),
                                                                           *progress->getIf<double>());
                                                }
                                            },
                                            {},
                                            {}});
}

QCoro::Task<void> ChannelTransferManagerClient::start()
{
    co_await callPlugin(m_messenger, kChannel, QStringLiteral("start"));
}

QCoro::Task<std::vector<TaskRecord>> ChannelTransferManagerClient::allRecords()
{
    const engine::EncodableValue answer = co_await callPlugin(m_messenger, kChannel, QStringLiteral("allRecords"));
    std::vector<TaskRecord> records;
    // An answer that is not a list yields no records.
    if (const auto *list = answer.getIf<engine::EncodableList>()) {
        for (const engine::EncodableValue &value : *list) {
            const auto *map = value.getIf<engine::EncodableMap>();
            const auto task = map ? taskOf(map->find("task")) : std::nullopt;
            const auto status = map ? statusOf(textAt(*map, "status")) : std::nullopt;
            // One unreadable record is left out and the others are still returned.
            if (!task || !status)
                continue;
            const engine::EncodableValue *progress = map->find("progress");
            // Without a usable progress value the record gets -1, which views read as unknown.
            records.push_back({*task, *status, progress && progress->getIf<double>() ? *progress->getIf<double>() : -1});
        }
    }
    co_return records;
}

QCoro::Task<bool> ChannelTransferManagerClient::enqueue(DownloadTask task)
{
    // g++ 12 miscompiles braced maps of literals inside a co_await expression: build it first.
    engine::EncodableMap arguments;
    arguments.insert(QStringLiteral("task"), toMap(task));
    const engine::EncodableValue answer =
        co_await callPlugin(m_messenger, kChannel, QStringLiteral("enqueue"), std::move(arguments));
    // Only an explicit true counts as accepted; any other answer is taken as a refusal.
    const bool *accepted = answer.getIf<bool>();
    co_return accepted && *accepted;
}

QCoro::Task<void> ChannelTransferManagerClient::cancel(QString taskId)
{
    engine::EncodableMap arguments;
    // The plugin call takes a list of ids, so the single id is wrapped in one.
    arguments.insert(QStringLiteral("taskIds"), engine::EncodableList{taskId});
    co_await callPlugin(m_messenger, kChannel, QStringLiteral("cancel"), std::move(arguments));
}

QCoro::Task<std::optional<QString>> ChannelTransferManagerClient::filePath(QString taskId)
{
    engine::EncodableMap arguments;
    arguments.insert(QStringLiteral("taskId"), taskId);
    const engine::EncodableValue answer =
        co_await callPlugin(m_messenger, kChannel, QStringLiteral("filePath"), std::move(arguments));
    // An answer that is not text gives none, which the downloads notifier turns into an error
    // outcome.
    const QString *path = answer.getIf<QString>();
    co_return path ? std::optional<QString>(*path) : std::nullopt;
}

namespace fakes {

void FakeTransferManagerClient::setListeners(StatusListener onStatus, ProgressListener onProgress)
{
    m_onStatus = std::move(onStatus);
    m_onProgress = std::move(onProgress);
}

QCoro::Task<void> FakeTransferManagerClient::start()
{
    started = true;
    co_return;
}

QCoro::Task<std::vector<TaskRecord>> FakeTransferManagerClient::allRecords()
{
    // A copy: g++ 12 moves from a member named in co_return.
    std::vector<TaskRecord> copy = records;
    co_return copy;
}

// A refused task still shows up in `enqueued` but gets no record, so reportStatus() has no effect
// for it.
QCoro::Task<bool> FakeTransferManagerClient::enqueue(DownloadTask task)
{
    enqueued.push_back(task);
    if (refuse)
        co_return false;
    records.push_back({task, TaskStatus::enqueued, -1});
    co_return true;
}

QCoro::Task<void> FakeTransferManagerClient::cancel(QString taskId)
{
    // Noted before the throw, so a test can see the attempt even when it fails. The record stays,
    // which lets a status still be reported for a canceled task.
    canceled.push_back(taskId);
    if (failCancel)
        throw std::runtime_error("the transfer manager is gone");
    co_return;
}

QCoro::Task<std::optional<QString>> FakeTransferManagerClient::filePath(QString taskId)
{
    const auto it = paths.find(taskId);
    co_return it == paths.end() ? std::nullopt : std::optional<QString>(it->second);
}

// The listener gets the task from the matching record, so the id must be in `records`; an unknown
// one is ignored. The record's own status is not changed. Returning right after the call also ends
// the loop before a listener's changes to `records` could upset it.
void FakeTransferManagerClient::reportStatus(const QString &taskId, TaskStatus status)
{
    for (const TaskRecord &record : records) {
        if (record.task.taskId == taskId && m_onStatus) {
            m_onStatus(record.task, status);
            return;
        }
    }
}

// Unlike a status, progress needs no record, so any id is passed on.
void FakeTransferManagerClient::reportProgress(const QString &taskId, double progress)
{
    if (m_onProgress)
        m_onProgress(taskId, progress);
}

}  // namespace fakes

}  // namespace dorvo::shell
