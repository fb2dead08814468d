#pragma once

#include "dorvo/api/client/shell_services.h"
#include "dorvo/http/multipart_upload.h"
#include "dorvo/http/request_scope.h"

#include <QCoroTask>
#include <QUrl>

#include <memory>

namespace dorvo::api {

/// A multipart POST with a bearer token, sent outside the ApiClient and its interceptors. The
/// token is taken from the session when sending starts, not when the upload was queued, so a
/// long queue never sends an expired token.
class AuthenticatedUploadRequest {
public:
    /// An upload to `url` with no fields or files yet; `onProgress` gets (sent, total).
    AuthenticatedUploadRequest(QUrl url, std::shared_ptr<SessionAuth> session, http::ProgressCallback onProgress);

    /// The target URL.
    const QUrl &url() const { return m_url; }
    /// Text fields and file parts, to fill before sending.
    http::MultipartForm &form() { return m_form; }
    /// The form as it will be sent.
    const http::MultipartForm &form() const { return m_form; }
    /// The session the token comes from.
    const std::shared_ptr<SessionAuth> &session() const { return m_session; }
    /// The progress callback.
    const http::ProgressCallback &onProgress() const { return m_onProgress; }

private:
    QUrl m_url;
    std::shared_ptr<SessionAuth> m_session;
    http::ProgressCallback m_onProgress;
    http::MultipartForm m_form;
};

/// Makes an upload of one file to the API base URL followed by "/resources/files".
AuthenticatedUploadRequest fileUploadRequest(const QString &apiBaseUrl, std::shared_ptr<SessionAuth> session,
                                             const QString &parentId, const http::MultipartFile &file,
                                             http::ProgressCallback onProgress);

/// Makes an upload of one recording to the API base URL followed by "/resources/recordings".
AuthenticatedUploadRequest recordingUploadRequest(const QString &apiBaseUrl, std::shared_ptr<SessionAuth> session,
                                                  const QString &parentId, const QString &notes,
                                                  const QString &recordingName, const http::MultipartFile &file,
                                                  http::ProgressCallback onProgress);

/// Asks the session for a valid token, puts it on the request as "Authorization: Bearer ..." and
/// sends it; completes with the answer whatever its status. Fails with an HttpError whose cause is
/// "Session expired. Please log in again." when no token can be had, and with the transport's
/// error when sending fails. The upload belongs to `scope`: once the scope ends (during the token
/// check or the upload) nothing more is sent, progress is no longer reported and the awaiting
/// coroutine is never resumed.
http::ScopedTask<http::StreamedResponse> uploadAuthHeaders(AuthenticatedUploadRequest request, http::RequestScope &scope);

}  // namespace dorvo::api
