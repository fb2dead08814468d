#pragma once

#include "dorvo/chat/answer/copy/download_image.h"

#include <dorvo/http/http_client.h>
#include <dorvo/http/request_scope.h>
#include <dorvo/http_images/image_fetch.h>

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace dorvo::chat::answer {

/// How long the server may take to name a picture's type when the URL does not tell it.
inline constexpr std::chrono::milliseconds kContentTypeLimit{3000};

/// "dorvoai_image_" followed by the time in milliseconds since the Unix epoch.
QString answerImageBaseName(qint64 millisecondsSinceEpoch);

/// The file extension a picture's URL tells, and whether the server must be asked instead.
struct ExtensionFromUrl {
    QString extension = QStringLiteral("png");
    bool askServer = false;
};

/// The extension of the URL's last path segment when it is 1 to 9 characters of a-z and 0-9
/// (lower-cased); otherwise "png", and the server is asked unless the segment ends in ".png" or
/// the URL has no path at all.
ExtensionFromUrl extensionFromUrl(const QString &url);

/// The extension the MIME database gives a picture's content type (parameters ignored), when it
/// is a picture type and the extension is 1 to 9 characters of a-z and 0-9; none otherwise.
std::optional<QString> extensionForContentType(const QByteArray &contentType);

/// Saving a picture of an answer to a file the user chooses (what "Download" does).
class AnswerImageSaver {
public:
    /// Uses `services` for the dialog and the transfer, `client` to ask for a content type and
    /// `now` (milliseconds since the epoch) for the file name.
    explicit AnswerImageSaver(ImageSaveServices services, http::HttpClient client = http_images::webImageClient(),
                              std::function<qint64()> now = {});

    /// Names the file, chooses its extension and saves it through downloadImageFromUrl; a data
    /// URL (and any URL other than http and https) is refused with "File download not supported
    /// on this platform.". Never throws; an unexpected failure gives "An unexpected error
    /// occurred.". Never resumes its caller once the saver is gone.
    QCoro::Task<api::UiResponseModel> save(QString url);

    /// The extension of the picture at `url`: from the URL, or from the content type of a GET
    /// answered with 200 within three seconds, or "png".
    QCoro::Task<QString> chooseExtension(QString url);

private:
    QCoro::Task<api::UiResponseModel> saveUnguarded(QString url);
    QCoro::Task<QString> chooseExtensionUnguarded(QString url);

    ImageSaveServices m_services;
    http::HttpClient m_client;
    std::function<qint64()> m_now;
    http::RequestScope m_requests;
};

}  // namespace dorvo::chat::answer
