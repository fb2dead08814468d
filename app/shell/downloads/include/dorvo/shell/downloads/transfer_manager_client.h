#pragma once

#include <dorvo/engine/binary_messenger.h>

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace dorvo::shell {

/// Where a download task's directory is rooted.
enum class BaseDirectory { temporary, root };

/// The status of a transfer task.
enum class TaskStatus { enqueued, running, complete, notFound, failed, canceled, waitingToRetry, paused };

/// "enqueued", "running", "complete", "notFound", "failed", "canceled", "waitingToRetry", "paused".
QString taskStatusName(TaskStatus status);
/// Complete, not found, failed and canceled.
bool isFinalTaskStatus(TaskStatus status);

/// A download task as it is handed to the transfer manager.
struct DownloadTask {
    QString taskId;
    QString url;
    QString filename;
    QString directory;
    BaseDirectory baseDirectory = BaseDirectory::temporary;
    QString group = QStringLiteral("default");
    bool updatesStatusAndProgress = true;
    bool allowPause = true;

    /// A task with a fresh id.
    static DownloadTask create(QString url, QString filename, QString directory, BaseDirectory baseDirectory);
    friend bool operator==(const DownloadTask &, const DownloadTask &) = default;
};

/// A task's record in the transfer manager's store.
struct TaskRecord {
    DownloadTask task;
    TaskStatus status = TaskStatus::enqueued;
    double progress = -1;
};

/// App's end of the background transfer manager.
class TransferManagerClient {
public:
    using StatusListener = std::function<void(const DownloadTask &task, TaskStatus status)>;
    using ProgressListener = std::function<void(const QString &taskId, double progress)>;

    virtual ~TransferManagerClient() = default;
    /// Sets the listeners of the default group's updates (replacing earlier ones).
    virtual void setListeners(StatusListener onStatus, ProgressListener onProgress) = 0;
    /// Starts the transfer manager with its task store.
    virtual QCoro::Task<void> start() = 0;
    /// Every task record of the store.
    virtual QCoro::Task<std::vector<TaskRecord>> allRecords() = 0;
    /// Hands a task over; false when the transfer manager refuses it.
    virtual QCoro::Task<bool> enqueue(DownloadTask task) = 0;
    /// Cancels a task and deletes its record.
    virtual QCoro::Task<void> cancel(QString taskId) = 0;
    /// The absolute path of a completed task's file.
    virtual QCoro::Task<std::optional<QString>> filePath(QString taskId) = 0;
};

/// The transfer manager over the TransferManagerPlugin's channels "ai.dorvo/transfer_manager" and
/// "ai.dorvo/transfer_manager/updates".
class ChannelTransferManagerClient final : public TransferManagerClient {
public:
    explicit ChannelTransferManagerClient(engine::BinaryMessenger *messenger);
    ~ChannelTransferManagerClient() override;

    void setListeners(StatusListener onStatus, ProgressListener onProgress) override;
    QCoro::Task<void> start() override;
    QCoro::Task<std::vector<TaskRecord>> allRecords() override;
    QCoro::Task<bool> enqueue(DownloadTask task) override;
    QCoro::Task<void> cancel(QString taskId) override;
    QCoro::Task<std::optional<QString>> filePath(QString taskId) override;

private:
    struct Listeners {
        StatusListener onStatus;
        ProgressListener onProgress;
    };

    QPointer<engine::BinaryMessenger> m_messenger;
    std::shared_ptr<Listeners> m_listeners = std::make_shared<Listeners>();
    bool m_listening = false;
};

namespace fakes {

/// A transfer manager in memory: the test drives statuses and progress and sees the calls.
class FakeTransferManagerClient final : public TransferManagerClient {
public:
    void setListeners(StatusListener onStatus, ProgressListener onProgress) override;
    QCoro::Task<void> start() override;
    QCoro::Task<std::vector<TaskRecord>> allRecords() override;
    QCoro::Task<bool> enqueue(DownloadTask task) override;
    QCoro::Task<void> cancel(QString taskId) override;
    QCoro::Task<std::optional<QString>> filePath(QString taskId) override;

    /// Reports a status, as the transfer manager would.
    void reportStatus(const QString &taskId, TaskStatus status);
    /// Reports a progress.
    void reportProgress(const QString &taskId, double progress);

    std::vector<TaskRecord> records;      ///< the store's records, as allRecords answers
    std::vector<DownloadTask> enqueued;   ///< every task handed over
    std::vector<QString> canceled;        ///< every cancelled id
    std::map<QString, QString> paths;     ///< what filePath answers
    bool refuse = false;                  ///< enqueue answers false
    bool failCancel = false;              ///< cancel throws
    bool started = false;

private:
    StatusListener m_onStatus;
    ProgressListener m_onProgress;
};

}  // namespace fakes

}  // namespace dorvo::shell
