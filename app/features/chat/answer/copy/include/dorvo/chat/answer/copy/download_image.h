#pragma once

#include <dorvo/api/client/response_model.h>
#include <dorvo/shell/app_localizations.h>
#include <dorvo/shell/downloads/downloads.h>
#include <dorvo/state/container.h>
#include <dorvo/state/providers.h>

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace dorvo::chat::answer {

/// The desktop's save-file dialog: where the user wants a file, or none when dismissed.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    /// Asks for a path under `title`, proposing `suggestedName`; none when the user cancels.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName) = 0;
};

/// Qt's save dialog, opened window-modal in the downloads folder without blocking the event loop.
class QtSaveFileDialog : public SaveFileDialog {
public:
    QCoro::Task<std::optional<QString>> chooseSavePath(QString title, QString suggestedName) override;
};

/// The app's save dialog (tests put a fake in its place).
extern const state::Provider<std::shared_ptr<SaveFileDialog>> saveFileDialogProvider;

/// Hands a transfer to the downloads service: url, file name, target path; none when the
/// transfer manager does not take it (DownloadsNotifier::download in the app).
using StartDownload = std::function<QCoro::Task<std::optional<shell::DownloadOutcome>>(
    QString url, QString fileName, QString targetPath)>;

/// What saving a file from a URL needs of the desktop.
struct ImageSaveServices {
    std::shared_ptr<SaveFileDialog> dialog;
    StartDownload startDownload;
    /// The texts of the current language: the dialog's title and the toast action's label.
    std::shared_ptr<const shell::AppLocalizations> texts;
};

/// The services of `container`: its save dialog, its downloads notifier and its current texts.
ImageSaveServices imageSaveServicesOf(state::Container &container);

/// Saves the file at `url` where the user chooses, proposing `fileName`: success with an "Open
/// folder" action, cancel when the dialog or the transfer was cancelled or the file was not
/// saved, error otherwise. Only http and https URLs are fetched; any other is refused with
/// "File download not supported on this platform." before a dialog opens. Never throws.
QCoro::Task<api::UiResponseModel> downloadImageFromUrl(QString url, QString fileName, ImageSaveServices services);

}  // namespace dorvo::chat::answer
