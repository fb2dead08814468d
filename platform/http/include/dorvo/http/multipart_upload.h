#pragma once

#include "dorvo/http/request_options.h"
#include "dorvo/http/request_scope.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QNetworkAccessManager;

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

/// Sends a multipart POST of `scope` without time-outs, streaming every file from disk, and
/// reports progress after each chunk and once more with (total, total) when the body has been
/// handed over. Throws HttpError when the file cannot be read or the transport fails. Once the
/// scope has ended the upload is aborted, progress is no longer reported and the awaiting
/// coroutine is never resumed.
ScopedTask<StreamedResponse> sendMultipart(QUrl url, Headers headers, MultipartForm form, ProgressCallback onProgress,
                                           RequestScope &scope, QNetworkAccessManager *manager = nullptr);

/// sendMultipart() without the guard, for layers that add steps of their own (asking for a token
/// first) and guard the whole with the same scope.
QCoro::Task<StreamedResponse> runMultipart(QUrl url, Headers headers, MultipartForm form, ProgressCallback onProgress,
                                           ScopeToken scope, QNetworkAccessManager *manager = nullptr);

/// Escapes a name for a quoted Content-Disposition parameter so that it cannot end the quote or
/// start a new header line.
QByteArray escapeDispositionValue(const QString &value);

}  // namespace dorvo::http
