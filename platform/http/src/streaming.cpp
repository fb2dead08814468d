#include "dorvo/http/streaming_response.h"

#include "dorvo/http/http_error.h"
#include "reply_watch.h"
#include "transport.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace dorvo::http {

namespace {

HttpError failureOf(const QNetworkReply &reply, const detail::ReplyWatch &watch, const RequestOptions &options)
{
    if (const auto reason = watch.abortReason())
        return HttpError(*reason, options, std::nullopt, std::nullopt,
                         *reason == ErrorKind::Cancelled ? "The request was cancelled." : "The request timed out.");
    HttpError error(ErrorKind::ConnectionError, options, std::nullopt, reply.errorString().toStdString(),
                    "The connection to the server failed.");
    error.setTransportFailure(true);
    return error;
}

}  // namespace

StreamingResponse::StreamingResponse(Response head, QNetworkReply *reply, std::unique_ptr<detail::ReplyWatch> watch,
                                     std::unique_ptr<detail::ReplyPump> pump)
    : m_head(std::move(head))
    , m_reply(reply)
    , m_watch(std::move(watch))
    , m_pump(std::move(pump))
{
}

StreamingResponse::~StreamingResponse()
{
    // Later, not now: this may run inside a signal of the reply that resumed the reader.
    QObject::disconnect(m_reply, nullptr, m_pump.get(), nullptr);
    QObject::disconnect(m_reply, nullptr, m_watch.get(), nullptr);
    if (!m_reply->isFinished())
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
    m_reply->deleteLater();
    m_pump.release()->deleteLater();
    m_watch.release()->deleteLater();
}

void StreamingResponse::cancel()
{
    m_cancelled = true;
    if (!m_reply->isFinished())
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

QCoro::Task<std::optional<QByteArray>> StreamingResponse::next()
{
    for (;;) {
        if (m_reply->bytesAvailable() > 0)
            co_return m_reply->readAll();
        if (m_reply->isFinished()) {
            if (m_cancelled)
                throw HttpError(ErrorKind::Cancelled, m_head.options, std::nullopt, std::nullopt,
                                "The request was cancelled.");
            if (m_watch->abortReason() || m_reply->error() != QNetworkReply::NoError)
                throw failureOf(*m_reply, *m_watch, m_head.options);
            co_return std::nullopt;
        }
        co_await m_pump->next();
    }
}

namespace detail {

QCoro::Task<std::unique_ptr<StreamingResponse>> openStreamTransport(QPointer<QNetworkAccessManager> manager,
                                                                    RequestOptions options, QPointer<QObject> owner,
                                                                    bool hasOwner)
{
    if (hasOwner && !owner)
        throw HttpError(ErrorKind::Cancelled, options, std::nullopt, std::nullopt, "The request was cancelled.");
    if (!manager)
        throw HttpError(ErrorKind::Unknown, options, std::nullopt, "no network access manager");
    QNetworkReply *reply = startReply(*manager, options);
    auto watch = std::make_unique<ReplyWatch>(reply, options.connectTimeout, options.sendTimeout,
                                              options.receiveTimeout, owner.data());
    auto pump = std::make_unique<ReplyPump>(reply);
    // Until the stream is handed out, the reply belongs to this frame.
    std::unique_ptr<QNetworkReply, LaterDeleter> guard(reply);
    while (!reply->isFinished() && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        co_await pump->next();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool success = status >= 200 && status <= 299;
    if (!success || (reply->isFinished() && reply->error() != QNetworkReply::NoError && reply->error() < 100)) {
        // Read the whole error answer so that the error handlers see its body.
        while (!reply->isFinished())
            co_await pump->next();
        if (const auto reason = watch->abortReason())
            throw HttpError(*reason, options, std::nullopt, std::nullopt,
                            *reason == ErrorKind::Cancelled ? "The request was cancelled." : "The request timed out.");
        readReply(*reply, options);  // throws for every status outside 200 to 299
    }

    Response head;
    head.options = options;
    head.statusCode = status;
    head.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        head.headers.add(name, value);
    co_return std::make_unique<StreamingResponse>(std::move(head), guard.release(), std::move(watch), std::move(pump));
}

}  // namespace detail
}  // namespace dorvo::http
