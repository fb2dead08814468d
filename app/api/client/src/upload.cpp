/*
 * Builds multipart upload requests for files and recordings and sends them with the session's
 * access token. A builder fills in the address and the form, then uploadAuthHeaders starts the
 * coroutine that checks the token, sets the header and runs the upload under a scope. The request
 * travels by value, taking its form, progress callback and a share of the session along.
 */
#include "dorvo/api/client/upload.h"

#include "dorvo/api/client/interceptors.h"
#include "dorvo/http/http_error.h"

namespace dorvo::api {

// A null session is accepted here and shows up only on sending, where it ends in the
// session-expired error.
AuthenticatedUploadRequest::AuthenticatedUploadRequest(QUrl url, std::shared_ptr<SessionAuth> session,
                                                       http::ProgressCallback onProgress)
    : m_url(std::move(url))
    , m_session(std::move(session))
    , m_onProgress(std::move(onProgress))
{
}

AuthenticatedUploadRequest fileUploadRequest(const QString &apiBaseUrl, std::shared_ptr<SessionAuth> session,
                                             const QString &parentId, const http::MultipartFile &file,
                                             http::ProgressCallback onProgress)
{
    // The path is appended as plain text, so the base must not end in a slash: "x/api" gives
    // "x/api/resources/files", while "x/api/" would give a double slash.
    AuthenticatedUploadRequest request(QUrl(apiBaseUrl + QStringLiteral("/resources/files")), std::move(session),
                                       std::move(onProgress));
    // The file name goes out as a text field of its own, besides being part of the file entry
    // added next.
    request.form().fields = {{"parentId", parentId}, {"fileName", file.fileName}};
    request.form().files.push_back(file);
    return request;
}

AuthenticatedUploadRequest recordingUploadRequest(const QString &apiBaseUrl, std::shared_ptr<SessionAuth> session,
                                                  const QString &parentId, const QString &notes,
                                                  const QString &recordingName, const http::MultipartFile &file,
                                                  http::ProgressCallback onProgress)
{
    AuthenticatedUploadRequest request(QUrl(apiBaseUrl + QStringLiteral("/resources/recordings")), std::move(session),
                                       std::move(onProgress));
    request.form().fields = {
        {"parentId", parentId}, {"fileName", file.fileName}, {"notes", notes}, {"recordingName", recordingName}};
    request.form().files.push_back(file);
    return request;
}

namespace {

// A free function holding the scope's shared state, not the owner: the owner may be gone when
// the token check returns.
QCoro::Task<http::StreamedResponse> sendWithToken(AuthenticatedUploadRequest request, http::ScopeToken scope)
{
    // Serves the error below only: it names the method and path of a request that was not sent.
    // The upload itself takes the full address from the request.
    http::RequestOptions described;
    described.method = "POST";
    described.path = request.url().path(QUrl::FullyEncoded);
    // A co_await of its own: g++ 12 mishandles one inside a condition or a short-circuit.
    bool valid = false;
    if (request.session())
        valid = co_await request.session()->ensureValidToken();
    // With a null session valid stays false, so the session is not dereferenced here. Reading the
    // token after the check gives the one that is current once the wait is over.
    const std::optional<QString> token = valid ? request.session()->currentAccessToken() : std::nullopt;
    // A missing session, a failed check and a passed check without a token all end here with the
    // same error, so no upload starts without a token.
    if (!token)
        throw http::HttpError(http::ErrorKind::Unknown, described, std::nullopt, std::string(kSessionExpired));
    http::Headers headers;
    headers.set("Authorization", "Bearer " + token->toUtf8());
    // An ended scope stops the upload here, before anything is sent.
    co_return co_await http::runMultipart(request.url(), std::move(headers), request.form(), request.onProgress(),
                                          std::move(scope));
}

}  // namespace

// Moving the request into the coroutine keeps it in the coroutine's own frame, so the form and
// callback last through the token check and the whole transfer even if the caller has dropped its
// objects.
http::ScopedTask<http::StreamedResponse> uploadAuthHeaders(AuthenticatedUploadRequest request, http::RequestScope &scope)
{
    return scope.guard(sendWithToken(std::move(request), scope.token()));
}

}  // namespace dorvo::api
