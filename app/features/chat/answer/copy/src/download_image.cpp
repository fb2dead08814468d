/*
 * Saves a file from a web URL: it checks the scheme, asks for a target path, hands the transfer to
 * the downloads notifier and turns the outcome into a response for the view. The dialog, the
 * transfer start and the texts arrive bundled in ImageSaveServices, which imageSaveServicesOf
 * fills from a container. Exceptions during the save are logged and become the general error
 * response, so callers read the result and need no catch of their own.
 */
#include "dorvo/chat/answer/copy/download_image.h"

#include "copy_texts.h"

#include <dorvo/http_images/image_fetch.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/texts.h>

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

namespace dorvo::chat::answer {

namespace {

using api::UiResponseModel;
using api::UiResponseType;
using detail::localized;

UiResponseModel unexpectedError()
{
    return UiResponseModel(UiResponseType::error, localized(&shell::AppLocalizations::unexpectedError));
}

// A free function, not a lambda coroutine: the action outlives the lambda that starts it.
QCoro::Task<void> runToastAction(std::function<void()> action)
{
    if (action)
        action();
    co_return;
}

// The label is taken from the texts passed in, so it keeps that language, whereas the message of
// the response is chosen when it is shown. The callback holds its own copy of onPressed and can
// outlive this call.
std::shared_ptr<const api::UiResponseAction> openFolder(const QString &path, const shell::AppLocalizations &texts)
{
    const ui_kit::ToastAction action = shell::openFolderAction(path, texts);
    return std::make_shared<const api::UiResponseAction>(
        api::UiResponseAction{action.label, [onPressed = action.onPressed] { return runToastAction(onPressed); }});
}

// Joins directory and file name with a single separator: "/tmp/files" and "a.png" give
// "/tmp/files/a.png".
QString taskFilePath(const shell::DownloadTask &task)
{
    return QDir(task.directory).filePath(task.filename);
}

UiResponseModel resultOf(const std::optional<shell::DownloadOutcome> &outcome, const shell::AppLocalizations &texts)
{
    // No outcome means the transfer was never taken on, which is reported like a failed one.
    if (!outcome)
        return unexpectedError();
    switch (outcome->status) {
    case shell::DownloadResultStatus::canceled:
        return UiResponseModel(UiResponseType::cancel, localized(&shell::AppLocalizations::fileDownloadCancelled));
    case shell::DownloadResultStatus::notSaved:
        return UiResponseModel(UiResponseType::cancel, localized(&shell::AppLocalizations::fileDownloadedNotSaved));
    case shell::DownloadResultStatus::success: {
        // Copied out because the message function below runs later, when the outcome may no longer
        // exist.
        const QString name = outcome->task.filename;
        // The path reported with the outcome wins; the one built from the task serves only when
        // there is none.
        const QString path = outcome->path.value_or(taskFilePath(outcome->task));
        return UiResponseModel(
            UiResponseType::success,
            localized([name](const shell::AppLocalizations &language) { return language.downloadSucceeded(name); }),
            std::nullopt, openFolder(path, texts));
    }
    case shell::DownloadResultStatus::error:
    case shell::DownloadResultStatus::notFinished:
        break;
    }
    return unexpectedError();
}

QCoro::Task<std::optional<shell::DownloadOutcome>> downloadThrough(state::Container *container, QString url,
                                                                    QString fileName, QString targetPath)
{
    // The pointer is null when the container was destroyed before the transfer was started; the
    // empty result then ends as the general error.
    if (!container)
        co_return std::nullopt;
    shell::DownloadsNotifier *downloads = container->read(shell::downloadsProvider);
    if (!downloads)
        co_return std::nullopt;
    co_return co_await downloads->download(std::move(url), std::move(fileName), std::move(targetPath));
}

}  // namespace

QCoro::Task<std::optional<QString>> QtSaveFileDialog::chooseSavePath(QString title, QString suggestedName)
{
    // The guarded pointer turns null if the dialog is destroyed during the wait, which is why it
    // is tested again after the co_await.
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, title);
    // The dialog must survive its closing, since the chosen file is read from it afterwards;
    // deleteLater() below disposes of it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    dialog->selectFile(suggestedName);
    // open(), not exec(): the event loop keeps running while the user chooses.
    dialog->open();
    // Suspends until the dialog is closed, by accepting or by dismissing it; only an accepted one
    // yields a path.
    const auto result = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<QString> path;
    if (dialog && result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        path = dialog->selectedFiles().constFirst();
    if (dialog)
        dialog->deleteLater();
    co_return path;
}

const state::Provider<std::shared_ptr<SaveFileDialog>> saveFileDialogProvider(
    QStringLiteral("saveFileDialogProvider"), [](state::Ref) { return std::make_shared<QtSaveFileDialog>(); },
    state::Lifetime::KeepAlive);

ImageSaveServices imageSaveServicesOf(state::Container &container)
{
    // The services can outlive the container, so the callback keeps a guarded pointer and looks up
    // the notifier only when a transfer starts.
    QPointer<state::Container> guarded(&container);
    ImageSaveServices services;
    services.dialog = container.read(saveFileDialogProvider);
    services.startDownload = [guarded](QString url, QString fileName, QString targetPath) {
        return downloadThrough(guarded.data(), std::move(url), std::move(fileName), std::move(targetPath));
    };
    services.texts = container.read(shell::currentTextsProvider)->localizations();
    return services;
}

// The parameters are taken by value so that the coroutine owns the URL, the dialog and the texts
// across both waits.
QCoro::Task<UiResponseModel> downloadImageFromUrl(QString url, QString fileName, ImageSaveServices services)
{
    try {
        // The URL comes from an answer: nothing but the web may be fetched, never a local file.
        if (!http_images::isWebUrl(QUrl(url.trimmed(), QUrl::TolerantMode)))
            co_return UiResponseModel(UiResponseType::error,
                                      localized(&shell::AppLocalizations::fileDownloadNotSupported));
        // Thrown inside the try block, so missing services are logged and answered with the
        // general error.
        if (!services.dialog || !services.startDownload || !services.texts)
            throw std::logic_error("the save services are missing");
        const std::optional<QString> path =
            co_await services.dialog->chooseSavePath(services.texts->saveFileTitle(), fileName);
        // An empty path is treated like a dismissed dialog, so no transfer starts without a
        // target.
        if (!path || path->isEmpty())
            co_return UiResponseModel(UiResponseType::cancel, localized(&shell::AppLocalizations::fileDownloadCancelled));
        const std::optional<shell::DownloadOutcome> outcome = co_await services.startDownload(url, fileName, *path);
        co_return resultOf(outcome, *services.texts);
    } catch (const std::exception &error) {
        shell::appLogger().error(QStringLiteral("Error downloading file from URL: ") + url, shell::LogError(error));
    }
    // Reached only after the catch block, as the other ways through the function return inside the
    // try.
    co_return unexpectedError();
}

}  // namespace dorvo::chat::answer
