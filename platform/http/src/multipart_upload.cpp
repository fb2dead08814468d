/*
 * Builds a multipart body from text fields and open files, sends it through one exchange and
 * collects the whole answer. The files are opened before the exchange is created, so an unreadable
 * one fails the upload before the network is involved. Progress signals pass through a relay
 * shared by the signal connection and the coroutine, which filters them and adds the closing
 * report. The public entry point wraps this work in a guard of the same scope whose token the
 * exchange and the relay hold.
 */
#include "dorvo/http/multipart_upload.h"

#include "dorvo/http/http_client.h"
#include "dorvo/http/http_error.h"
#include "transport.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

namespace dorvo::http {

namespace {

/// Passes upload progress on as the callers expect: growing counts, then one final (total, total);
/// nothing once the scope has ended, since the callback may belong to the owner that is gone.
class ProgressRelay {
public:
    ProgressRelay(ProgressCallback callback, ScopeToken scope)
        : m_callback(std::move(callback))
        , m_scope(std::move(scope))
    {
    }

    void chunk(qint64 sent, qint64 total)
    {
        // Unknown or empty totals and counts that do not grow are dropped. For a total of 100, the
        // signals 40, 40, 100 yield the reports 40, 100 and the closing 100.
        if (total <= 0 || sent <= m_sent)
            return;
        m_sent = sent;
        m_total = total;
        report(sent, total);
        if (sent == total)
            finish();
    }

    void finish()
    {
        // Both chunk() and the end of the upload call this, and the flag lets only the first call
        // report. If no usable total was ever seen, there is nothing to report.
        if (m_finished || m_total <= 0)
            return;
        m_finished = true;
        report(m_total, m_total);
    }

private:
    void report(qint64 sent, qint64 total)
    {
        if (m_callback && m_scope->alive())
            m_callback(sent, total);
    }

    ProgressCallback m_callback;
    ScopeToken m_scope;
    qint64 m_sent = 0;
    qint64 m_total = 0;
    bool m_finished = false;
};

RequestOptions describe(const QUrl &url)
{
    RequestOptions options;
    options.method = "POST";
    // The query and user info are dropped, so they do not appear in the options an error carries.
    // The path goes into its own field, from which HttpError builds its trace.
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
        // A part does not own its device, and the file is read only while the body is sent. As a
        // child of the multipart object it stays open that long, and is closed with it if a later
        // file fails to open.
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
    // A quote inside a name is percent-encoded: a"b.txt becomes a%22b.txt. Characters beyond ASCII
    // stay as raw UTF-8 bytes.
    QByteArray out = value.toUtf8();
    out.replace("\r\n", "%0D%0A");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    out.replace('"', "%22");
    return out;
}

QCoro::Task<StreamedResponse> runMultipart(QUrl url, Headers headers, MultipartForm form, ProgressCallback onProgress,
                                           ScopeToken scope, QNetworkAccessManager *manager)
{
    // These options do not pass through a client's compose(), so no base headers or time-outs are
    // added, and no interceptor runs here.
    RequestOptions options = describe(url);
    options.headers = std::move(headers);
    QPointer<QNetworkAccessManager> network(manager ? manager : &sharedNetworkAccessManager());
    detail::Payload payload;
    payload.multipart = buildBody(form, options);
    // Uploads run without time-outs: a slow line must not cut a long recording short.
    detail::Exchange exchange(*network, options, std::move(payload), scope);
    auto relay = std::make_shared<ProgressRelay>(std::move(onProgress), scope);
    // With the reply as context object, the connection ends when the reply is destroyed.
    QObject::connect(&exchange.reply(), &QNetworkReply::uploadProgress, &exchange.reply(),
                     [relay](qint64 sent, qint64 total) { relay->chunk(sent, total); });
    co_await exchange.untilFinished();
    // Checked before finish(), so an upload that broke off halfway is not announced as complete.
    if (auto error = exchange.failure())
        throw *error;
    // Does nothing if the last chunk already reached the total; otherwise it supplies the closing
    // report.
    relay->finish();

    QNetworkReply &reply = exchange.reply();
    StreamedResponse response;
    // Reads as 0 when the reply has no status attribute.
    response.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.reasonPhrase = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    for (const auto &[name, value] : reply.rawHeaderPairs())
        response.headers.add(name, value);
    // A missing header leaves the length empty, which callers can tell apart from a length of 0.
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid())
        response.contentLength = length.toLongLong();
    response.body = reply.readAll();
    co_return response;
}

ScopedTask<StreamedResponse> sendMultipart(QUrl url, Headers headers, MultipartForm form, ProgressCallback onProgress,
                                           RequestScope &scope, QNetworkAccessManager *manager)
{
    return scope.guard(runMultipart(std::move(url), std::move(headers), std::move(form), std::move(onProgress),
                                    scope.token(), manager));
}

}  // namespace dorvo::http
