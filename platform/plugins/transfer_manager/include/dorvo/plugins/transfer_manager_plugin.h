#pragma once

#include <dorvo/engine/event_channel.h>
#include <dorvo/engine/method_channel.h>
#include <dorvo/engine/plugin_registry.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>

class QNetworkReply;

namespace dorvo::plugins {

/// The status of a transfer task, as its text form travels over the channel.
enum class TransferStatus { Enqueued, Running, Complete, NotFound, Failed, Canceled, WaitingToRetry, Paused };

/// "enqueued", "running", "complete", "notFound", "failed", "canceled", "waitingToRetry", "paused".
QString transferStatusName(TransferStatus status);
/// The status of a text form, or none.
std::optional<TransferStatus> transferStatusFromName(const QString &name);
/// Complete, not found, failed and canceled: nothing changes a task after them.
bool isFinalTransferStatus(TransferStatus status);

/// A download task as the transfer manager keeps it.
struct TransferTask {
    QString taskId;
    QUrl url;
    QString filename;
    QString directory;
    QString baseDirectory = QStringLiteral("temporary");  ///< "temporary" or "root"
    QString group = QStringLiteral("default");
    QString updates = QStringLiteral("statusAndProgress");
    bool allowPause = true;

    engine::EncodableMap toMap() const;
    /// The task of a channel map, or none when a field is missing or mistyped.
    static std::optional<TransferTask> fromMap(const engine::EncodableValue &value);
};

/// Keeps a file name to its base name: no separators, no leading dots, no control characters.
/// Empty when nothing usable is left.
QString safeTransferFileName(const QString &name);

/// The background transfer manager of the platform. It serves the method channel
/// "ai.dorvo/transfer_manager":
/// - start → true: opens the task store and resumes the tasks that were running when it last stopped;
///   the store is created by the first enqueue, so a run without downloads never opens one;
/// - allRecords → [{task, status, progress}] of every stored task;
/// - enqueue {task} → true, or false when the task is refused (bad URL or file name, id in use);
/// - cancel {taskIds} → true: stops the tasks and deletes their records;
/// - filePath {taskId} → the absolute path of a completed task, or null.
/// Status and progress updates go out on the event channel "ai.dorvo/transfer_manager/updates" as
/// {type: "status", task, status} and {type: "progress", taskId, progress} (a fraction, or -1
/// while the size is unknown).
class TransferManagerPlugin final : public engine::Plugin {
public:
    static constexpr const char *kChannel = "ai.dorvo/transfer_manager";
    static constexpr const char *kUpdatesChannel = "ai.dorvo/transfer_manager/updates";

    /// Creates the plugin on the registrar's messenger with the default store.
    static void registerWithRegistrar(engine::PluginRegistrar *registrar);
    /// "<XDG data directory>/dorvo/transfers.sqlite".
    static QString defaultStorePath();

    /// Serves the channels on `messenger`, keeping its task records in `storePath`.
    TransferManagerPlugin(engine::BinaryMessenger *messenger, const QString &storePath);
    ~TransferManagerPlugin() override;
    TransferManagerPlugin(const TransferManagerPlugin &) = delete;
    TransferManagerPlugin &operator=(const TransferManagerPlugin &) = delete;

private:
    struct Transfer {
        TransferTask task;
        QPointer<QNetworkReply> reply;
        std::unique_ptr<QFile> file;
        qint64 offset = 0;
        double lastProgress = -2;
    };

    void handle(const engine::MethodCall &call, const engine::MethodResult &result);
    /// Whether the store exists (open, or its file on the disk).
    bool hasStore() const;
    bool openStore();
    void start(const engine::MethodResult &result);
    void enqueue(const engine::EncodableValue &arguments, const engine::MethodResult &result);
    void cancel(const engine::EncodableValue &arguments, const engine::MethodResult &result);
    engine::EncodableList allRecords();

    void begin(const TransferTask &task, bool resume);
    void onMetaData(const QString &taskId);
    void onReadyRead(const QString &taskId);
    void onProgress(const QString &taskId, qint64 received, qint64 total);
    void onFinished(const QString &taskId);
    void finish(const QString &taskId, TransferStatus status);
    void stopReply(Transfer &transfer);

    QString targetDirectory(const TransferTask &task) const;
    QString partPath(const TransferTask &task) const;

    bool storeTask(const TransferTask &task, TransferStatus status);
    void storeStatus(const QString &taskId, TransferStatus status, std::optional<double> progress = {},
                     const QString &finalPath = {});
    void deleteRecord(const QString &taskId);

    void sendStatus(const TransferTask &task, TransferStatus status);
    void sendProgress(const QString &taskId, double progress);

    QPointer<engine::BinaryMessenger> m_messenger;
    QString m_storePath;
    QString m_connectionName;
    bool m_started = false;
    std::optional<engine::EventSink> m_sink;
    QNetworkAccessManager m_network;
    std::map<QString, Transfer> m_transfers;
};

}  // namespace dorvo::plugins
