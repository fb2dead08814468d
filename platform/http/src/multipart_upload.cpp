#include "dorvo/http/multipart_upload.h"

#include "dorvo/http/http_client.h"
#include "dorvo/http/http_error.h"
#include "reply_watch.h"
#include "transport.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

namespace dorvo::http {

namespace {

/// Passes upload progress on as the callers expect: growing counts, then one final (total, total).
class ProgressRelay {
public:
    explicit ProgressRelay(ProgressCallback callback) : m_callback(std::move(callback)) {}

    void chunk(qint64 sent, qint64 total)
    {
        if (total <= 0 || sent <= m_sent)
            return;
        m_sent = sent;
        m_total = total;
        if (m_callback)
            m_callback(sent, total);
        if (sent == total)
            finish();
    }

    void finish()
    {
        if (m_finished || m_total <= 0)
            return;
        m_finished = true;
        if (m_callback)
            m_callback(m_total, m_total);
    }

private:
    ProgressCallback m_callback;
    qint64 m_sent = 0;
    qint64 m_total = 0;
    bool m_finished = false;
};

RequestOptions describe(const QUrl &url)
{
    RequestOptions options;
    options.method = "POST";
    options.baseUrl = url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemovePath);
    options.path = url.path(QUrl::FullyEncoded);
    return options;
}

std::unique_ptr<QHttpMultiPart> buildBody(const MultipartForm &form, const RequestOptions &options)
{
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : form.fields) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition",
                          "form-data; name=\"" + escapeDispositionValue(QString::fromUtf8(name)) + '"');
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    for (const MultipartFile &file : form.files) {
        auto *device = new QFile(file.path, multipart.get());
        if (!device->open(QIODevice::ReadOnly))
            throw HttpError(ErrorKind::Unknown, options, std::nullopt, device->errorString().toStdString(),
                            "The file to upload could not be opened.");
        QHttpPart part;
        part.setRawHeader("Content-Disposition", "form-data; name=\"" +
                                                     escapeDispositionValue(QString::fromUtf8(file.fieldName)) +
                                                     "\"; filename=\"" + escapeDispositionValue(file.fileName) + '"');
        part.setRawHeader("Content-Type", file.contentType);
        part.setBodyDevice(device);
        multipart->append(part);
    }
    return multipart;
}

}  // namespace

QByteArray escapeDispositionValue(const QString &value)
{
    QByteArray out = value.toUtf8();
    out.replace("\r\n", "%0D%0A");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    out.replace('"', "%22");
    return out;
}

QCoro::Task<StreamedResponse> sendMultipart(QUrl url, Headers headers, MultipartForm form, ProgressCallback onProgress,
                                            QObject *owner, QNetworkAccessManager *manager)
{
    const RequestOptions options = describe(url);
    const bool hasOwner = owner != nullptr;
    QPointer<QObject> ownerGuard(owner);
    QPointer<QNetworkAccessManager> network(manager ? manager : &sharedNetworkAccessManager());
    std::unique_ptr<QHttpMultiPart> body = buildBody(form, options);

    QNetworkRequest request(url);
    for (const auto &[name, value] : headers.entries())
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    if (hasOwner && !ownerGuard)
        throw HttpError(ErrorKind::Cancelled, options, std::nullopt, std::nullopt, "The request was cancelled.");
    std::unique_ptr<QNetworkReply, detail::LaterDeleter> reply(network->post(request, body.get()));
    body.release()->setParent(reply.get());  // the body must outlive the reply that reads it
    auto relay = std::make_shared<ProgressRelay>(std::move(onProgress));
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
                     [relay](qint64 sent, qint64 total) { relay->chunk(sent, total); });
    // Uploads run without time-outs; the watch only turns the owner's end into a cancel.
    detail::ReplyWatch watch(reply.get(), std::nullopt, std::nullopt, std::nullopt, ownerGuard.data());
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (watch.abortReason() || reply->error() == QNetworkReply::OperationCanceledError)
        throw HttpError(ErrorKind::Cancelled, options, std::nullopt, std::nullopt, "The request was cancelled.");
    if (!status.isValid() || (reply->error() != QNetworkReply::NoError && reply->error() < 100)) {
        HttpError error(ErrorKind::ConnectionError, options, std::nullopt, reply->errorString().toStdString(),
                        "The connection to the server failed.");
        error.setTransportFailure(true);
        throw error;
    }
    relay->finish();

    StreamedResponse response;
    response.statusCode = status.toInt();
    response.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        response.headers.add(name, value);
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        response.contentLength = length.toLongLong();
    response.body = reply->readAll();
    co_return response;
}

}  // namespace dorvo::http
