#pragma once

#include "dorvo/http/request_options.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QObject;

namespace dorvo::http {

/// One file part of a multipart form, read from disk while the body is sent.
struct MultipartFile {
    QByteArray fieldName = "file";
    QString path;          ///< file on disk, streamed in chunks, never loaded whole
    QString fileName;      ///< name written into the part's Content-Disposition
    QByteArray contentType = "application/octet-stream";
};

/// Text fields in insertion order and file parts of a multipart/form-data body.
struct MultipartForm {
    std::vector<std::pair<QByteArray, QString>> fields;
    std::vector<MultipartFile> files;
};

/// Called with the body bytes handed to the transport so far and the body's total length.
using ProgressCallback = std::function<void(qint64 sent, qint64 total)>;

/// The answer to an upload; the status is not checked here.
struct StreamedResponse {
    int statusCode = 0;
    QByteArray reasonPhrase;
    Headers headers;
    std::optional<qint64> contentLength;
    QByteArray body;
};

/// Sends a multipart POST without time-outs, streaming every file from disk, and reports progress
/// after each chunk and once more with (total, total) when the body has been handed over.
/// Throws HttpError when the file cannot be read or the transport fails; `owner`, when given,
/// cancels the upload once it is destroyed.
QCoro::Task<StreamedResponse> sendMultipart(QUrl url, Headers headers, MultipartForm form, ProgressCallback onProgress,
                                            QObject *owner = nullptr, QNetworkAccessManager *manager = nullptr);

/// Escapes a name for a quoted Content-Disposition parameter so that it cannot end the quote or
/// start a new header line.
QByteArray escapeDispositionValue(const QString &value);

}  // namespace dorvo::http
