#pragma once

#include "dorvo/shell/downloads/transfer_manager_client.h"

#include <dorvo/state/family.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>
#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>
#include <dorvo/ui_kit/result_handler.h>
#include <dorvo/ui_kit/toast_presenter.h>

#include <QCoroQmlTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <QString>

#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace dorvo::shell {

class AppLocalizations;

/// How a download (or a feature operation built on one) ended.
enum class DownloadResultStatus { success, error, canceled, notFinished, notSaved };

/// The outcome of one download.
struct DownloadOutcome {
    std::optional<QString> path;  ///< the downloaded file's absolute path
    DownloadResultStatus status = DownloadResultStatus::error;
    DownloadTask task;
};

/// The paths of completed downloads by task id, oldest first, at most `kLimit` of them.
class CompletedDownloadPaths {
public:
    static constexpr std::size_t kLimit = 50;

    /// Records a path; beyond the limit the oldest entry goes.
    void insert(const QString &taskId, const QString &path);
    /// Takes a path out.
    std::optional<QString> take(const QString &taskId);
    std::optional<QString> path(const QString &taskId) const;
    std::size_t size() const { return m_entries.size(); }

private:
    std::vector<std::pair<QString, QString>> m_entries;
};

/// The process's completed download paths.
CompletedDownloadPaths &completedDownloadPaths();

/// The process's transfer manager, installed by App's entry; null before.
std::shared_ptr<TransferManagerClient> appTransferManagerClient();
/// Installs the process's transfer manager (null: none).
void setAppTransferManagerClient(std::shared_ptr<TransferManagerClient> client);

/// The transfer manager the downloads use: the process's one (tests override it).
extern const state::Provider<std::shared_ptr<TransferManagerClient>> transferManagerClientProvider;

/// A download's progress: a fraction from 0 to 1, negative while unknown.
class DownloadProgressNotifier : public DORVO_QML_BASE(dorvo::state::NotifierBase, state::Notifier<double>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DownloadProgressNotifier comes from downloadProgressProvider")
    /// The fraction done, negative while unknown.
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)

public:
    explicit DownloadProgressNotifier(const QString & = {}) {}
    void set(double progress) { setState(progress); }
    double progress() const { return state(); }

protected:
    double build() override { return -1; }
};

/// The progress of each download, by task id.
extern const state::NotifierProviderFamily<DownloadProgressNotifier, QString> downloadProgressProvider;

/// The running downloads by task id.
using DownloadsState = std::map<QString, DownloadTask>;

/// The client's downloads: creates them, lets callers await their outcome, keeps the running ones
/// and restores those that were running when the client last stopped.
class DownloadsNotifier : public DORVO_QML_BASE(dorvo::state::NotifierBase, state::Notifier<DownloadsState>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DownloadsNotifier comes from downloadsProvider")
    /// The running downloads for views: objects with taskId and fileName, in task-id order.
    Q_PROPERTY(QVariantList downloads READ downloads NOTIFY stateChanged)

public:
    DownloadsNotifier() = default;
    ~DownloadsNotifier() override;

    QVariantList downloads() const;
    /// Cancels the running download `taskId` for a view; settles once the transfer manager was asked.
    Q_INVOKABLE QCoro::QmlTask cancelDownload(const QString &taskId);

    /// Downloads `url` as `fileName` into the temporary directory, or to `targetPath` (the file
    /// name is then the target's base name). None when the transfer manager refuses the task.
    QCoro::Task<std::optional<DownloadOutcome>> download(QString url, QString fileName,
                                                         std::optional<QString> targetPath = std::nullopt);
    /// Cancels a download; its caller gets `canceled` at once.
    QCoro::Task<void> cancel(DownloadTask task);

    /// Whether start() has begun.
    bool started() const { return m_started; }

protected:
    DownloadsState build() override;

private:
    struct Waiter {
        std::optional<DownloadOutcome> outcome;
        std::coroutine_handle<> handle;
        bool completed() const { return outcome.has_value(); }
    };
    struct WaiterAwaiter {
        std::shared_ptr<Waiter> waiter;
        bool await_ready() const noexcept { return waiter->completed(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->handle = handle; }
        DownloadOutcome await_resume() const { return *waiter->outcome; }
    };

    QCoro::Task<void> start();
    QCoro::Task<ui_kit::UiResult> cancelForView(QString taskId);
    void onStatus(const DownloadTask &task, TaskStatus status);
    QCoro::Task<void> onComplete(DownloadTask task);
    void onProgress(const QString &taskId, double progress);
    void completeWaiter(const QString &taskId, DownloadOutcome outcome);
    void completeWaiter(const std::shared_ptr<Waiter> &waiter, DownloadOutcome outcome);
    void removeTask(const QString &taskId);
    void setProgress(const QString &taskId, double progress);

    std::shared_ptr<TransferManagerClient> m_client;
    std::map<QString, std::shared_ptr<Waiter>> m_waiters;
    bool m_started = false;
};

/// The one downloads notifier; never disposed once built.
extern const state::NotifierProvider<DownloadsNotifier> downloadsProvider;

/// A view's typed hold on the downloads notifier.
class DownloadsHandle : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierHandle<DownloadsNotifier>) {
    Q_OBJECT
    QML_ELEMENT
    /// The held notifier, or null.
    Q_PROPERTY(dorvo::shell::DownloadsNotifier *notifier READ notifier NOTIFY notifierChanged)

public:
    explicit DownloadsHandle(QObject *parent = nullptr) : NotifierHandle(downloadsProvider, parent) {}
};

/// A view's typed hold on one download's progress.
class DownloadProgressHandle
    : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierFamilyHandle<DownloadProgressNotifier, QString>) {
    Q_OBJECT
    QML_ELEMENT
    /// The held progress, or null.
    Q_PROPERTY(dorvo::shell::DownloadProgressNotifier *notifier READ notifier NOTIFY notifierChanged)
    /// The download's task id.
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)

public:
    explicit DownloadProgressHandle(QObject *parent = nullptr) : NotifierFamilyHandle(downloadProgressProvider, parent)
    {
    }
};

/// Shows a file in the file manager (given the file and its folder).
using RevealFileFunction = std::function<void(const QString &filePath, const QString &folderPath)>;
/// Sets the function that reveals files (the desktop services give it; nothing until then).
void setRevealFileFunction(RevealFileFunction reveal);

/// The "Open folder" action of a download toast: reveals `filePath`.
ui_kit::ToastAction openFolderAction(const QString &filePath, const AppLocalizations &texts);

}  // namespace dorvo::shell
