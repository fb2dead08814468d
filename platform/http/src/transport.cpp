/*
 * Turns request options into a network reply and that reply into a Response, a stream or an
 * HttpError. Exchange starts the reply and hangs a ReplyWatch for the time-outs and a ReplyPump
 * for waking coroutines on it as children. A caller waits with untilHeaders or untilFinished, asks
 * failure for the reason of a broken reply, and only then uses head or read. transmit does this
 * for a whole answer, openStreamTransport hands the running exchange on after the headers. The
 * pump holds a single waiter, so only one coroutine may wait on an exchange at a time.
 */
#include "transport.h"

#include "dorvo/http/http_error.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace dorvo::http {

bool isJsonContentType(const QByteArray &contentType)
{
    // Parameters are cut off first: "Application/Problem+JSON; charset=utf-8" becomes
    // "application/problem+json" and matches by its suffix. An empty header still splits into one
    // empty part, so first() is valid and the result is false.
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || mime.endsWith("+json");
}

namespace detail {

namespace {

QNetworkRequest makeRequest(const RequestOptions &options, const QUrl &url, bool streamsBody)
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : options.headers.entries())
        request.setRawHeader(name, value);
    // Set after the loop, so it replaces a Content-Type given among the headers.
    if (options.contentType)
        request.setRawHeader("Content-Type", *options.contentType);
    // The followed policy refuses a step from https down to http. With the manual policy a 3xx
    // answer is the final one, and its status makes read throw BadResponse.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         options.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                 : QNetworkRequest::ManualRedirectPolicy);
    // The API is stateless: no cookies and no cache may leak between sessions.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // A form read from disk is not copied into memory first.
    if (streamsBody)
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    return request;
}

HttpError cancelled(const RequestOptions &options)
{
    return HttpError(ErrorKind::Cancelled, options, std::nullopt, std::nullopt, "The request was cancelled.");
}

std::string describeStatus(int status)
{
    return "The request failed with the status code " + std::to_string(status) + '.';
}

}  // namespace

Exchange::Exchange(QNetworkAccessManager &manager, const RequestOptions &options, Payload payload,
                   const ScopeToken &scope)
    : m_options(options)
    , m_scope(scope)
{
    // This check and the URL check come before a reply exists. The destructor, which uses m_reply,
    // does not run when the constructor throws.
    if (!m_scope->alive())
        throw cancelled(m_options);
    const QUrl url = QUrl::fromEncoded(m_options.url().toUtf8(), QUrl::StrictMode);
    // A relative URL such as /items can be valid and still name no server, hence the separate host
    // test.
    if (!url.isValid() || url.host().isEmpty())
        throw HttpError(ErrorKind::Unknown, m_options, std::nullopt, "invalid URL", "The request URL is not valid.");
    const bool hasBody = payload.multipart || !payload.bytes.isEmpty();
    const QNetworkRequest request = makeRequest(m_options, url, payload.multipart != nullptr);
    if (payload.multipart) {
        m_reply = manager.sendCustomRequest(request, m_options.method, payload.multipart.get());
        payload.multipart.release()->setParent(m_reply);  // the form must outlive the reply that reads it
    } else {
        m_reply = manager.sendCustomRequest(request, m_options.method, payload.bytes);
    }
    m_watch = new ReplyWatch(m_reply, {m_options.connectTimeout, m_options.sendTimeout, m_options.receiveTimeout},
                             hasBody);
    m_watch->setParent(m_reply);
    m_pump = new ReplyPump(m_reply);
    m_pump->setParent(m_reply);
    // From here on the end of the scope can abort this reply.
    m_scope->track(m_reply);
}

Exchange::~Exchange()
{
    // The owner of this exchange is ending; nothing may resume it any more.
    m_pump->forget();
    // forget covers a wake that is already queued, which then finds no waiter; the disconnect
    // keeps later signals of the reply from reaching the pump.
    QObject::disconnect(m_reply, nullptr, m_pump, nullptr);
    // Later, not now: this may run inside a signal of the reply that resumed its reader.
    if (!m_reply->isFinished())
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
    // Posted after the abort, so the abort runs first. Deleting the reply also deletes its
    // children: watch, pump and form.
    m_reply->deleteLater();
}

void Exchange::cancel()
{
    // Set even when the reply has already finished, so failure reports a cancel from then on
    // although nothing is left to abort.
    m_cancelled = true;
    if (!m_reply->isFinished())
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

QCoro::Task<void> Exchange::untilHeaders()
{
    // The finished test must come before each wait: a finished reply sends no further signal, and
    // the coroutine would sleep forever. The pump wakes for body bytes and the end too, so the
    // condition is checked again after every wake.
    while (!m_reply->isFinished() && !m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        co_await m_pump->next();
}

QCoro::Task<void> Exchange::untilFinished()
{
    while (!m_reply->isFinished())
        co_await m_pump->next();
}

std::optional<HttpError> Exchange::failure() const
{
    // Asked first, because a time-out also ends the reply with OperationCanceledError and would
    // otherwise pass for a cancel. It counts as soon as the limit is hit, even before the queued
    // abort has run.
    if (const auto reason = m_watch->abortReason())
        return HttpError(*reason, m_options, std::nullopt, std::nullopt, "The request timed out.");
    if (!m_reply->isFinished())
        return std::nullopt;
    const QNetworkReply::NetworkError networkError = m_reply->error();
    // A cancel or an ended scope outranks a complete answer: a finished 200 is still reported as
    // cancelled.
    if (m_cancelled || !m_scope->alive() || networkError == QNetworkReply::OperationCanceledError)
        return cancelled(m_options);
    // Codes below 100 are failures of the connection itself; a body cut off after the headers
    // counts as one too, since what arrived cannot be trusted.
    const bool transportBroke = networkError != QNetworkReply::NoError && networkError < 100;
    // An HTTP error status is no failure here: a 404 gives ContentNotFoundError (203), which is
    // not below 100, and is left for read to judge. A connection closed halfway through the body
    // gives RemoteHostClosedError (2) and fails despite its status.
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !transportBroke)
        return std::nullopt;
    if (networkError == QNetworkReply::SslHandshakeFailedError)
        return HttpError(ErrorKind::BadCertificate, m_options, std::nullopt, m_reply->errorString().toStdString(),
                         "The certificate of the server was not accepted.");
    HttpError error(ErrorKind::ConnectionError, m_options, std::nullopt, m_reply->errorString().toStdString(),
                    "The connection to the server failed.");
    error.setTransportFailure(true);
    return error;
}

// Leaves the body unread in the reply, so a stream can still deliver it afterwards. Without a
// status line the code would be 0.
Response Exchange::head() const
{
    Response response;
    response.options = m_options;
    response.statusCode = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.statusMessage = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    for (const auto &[name, value] : m_reply->rawHeaderPairs())
        response.headers.add(name, value);
    return response;
}

Response Exchange::read() const
{
    if (auto error = failure())
        throw *error;
    Response response = head();
    // This empties the reply; a second read would see no body.
    const QByteArray body = m_reply->readAll();
    const QByteArray contentType = m_reply->rawHeader("Content-Type");
    if (isJsonContentType(contentType)) {
        // An empty JSON body, as with a 204, is accepted and leaves data at its default instead of
        // failing in the parser.
        if (!body.isEmpty()) {
            try {
                response.data = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd());
            } catch (const nlohmann::json::parse_error &parseError) {
                // The raw text stays in the response attached to the error, so a handler can still
                // look at it.
                response.data = body.toStdString();
                response.dataIsText = true;
                // The parser's own text quotes the body; the cause may end up in logs, so it names
                // only the place.
                throw HttpError(ErrorKind::Unknown, m_options, response,
                                "FormatException: invalid JSON at byte " + std::to_string(parseError.byte),
                                "The response body could not be read.");
            }
        }
    } else {
        response.data = body.toStdString();
        response.dataIsText = true;
    }
    // Checked after the body is decoded, so that a BadResponse carries the server's error details.
    const int status = *response.statusCode;
    if (status < 200 || status > 299)
        throw HttpError(ErrorKind::BadResponse, m_options, response, std::nullopt, describeStatus(status));
    return response;
}

namespace {

Payload encodeBody(const RequestOptions &options)
{
    Payload payload;
    if (const auto *json = std::get_if<nlohmann::ordered_json>(&options.body)) {
        try {
            // dump throws when a string holds invalid UTF-8. JSON null is encoded as the four
            // bytes null and therefore counts as a body, while empty text does not.
            payload.bytes = QByteArray::fromStdString(json->dump());
        } catch (const std::exception &error) {
            throw HttpError(ErrorKind::Unknown, options, std::nullopt, std::string(error.what()),
                            "The request body could not be encoded.");
        }
    } else if (const auto *text = std::get_if<std::string>(&options.body)) {
        payload.bytes = QByteArray::fromStdString(*text);
    }
    return payload;
}

}  // namespace

// The parameters are taken by value because they must live in the coroutine frame across the wait.
// The QPointer reads null once the manager is destroyed.
QCoro::Task<Response> transmit(QPointer<QNetworkAccessManager> manager, RequestOptions options, ScopeToken scope)
{
    if (!manager)
        throw HttpError(ErrorKind::Unknown, options, std::nullopt, "no network access manager");
    // Lives in the coroutine frame, so destroying the waiting coroutine also aborts the request.
    Exchange exchange(*manager, options, encodeBody(options), scope);
    co_await exchange.untilFinished();
    co_return exchange.read();
}

QCoro::Task<std::unique_ptr<StreamingResponse>> openStreamTransport(QPointer<QNetworkAccessManager> manager,
                                                                    RequestOptions options, ScopeToken scope)
{
    if (!manager)
        throw HttpError(ErrorKind::Unknown, options, std::nullopt, "no network access manager");
    // Shared, because a pending read of the stream holds the exchange too; the reply is aborted
    // only when the last holder lets go.
    auto exchange = std::make_shared<Exchange>(*manager, options, encodeBody(options), scope);
    co_await exchange->untilHeaders();
    // The wait also ends when the reply finishes without a status line, so the failure is ruled
    // out before the status is used.
    if (auto error = exchange->failure())
        throw *error;
    const int status = exchange->reply().attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        // Read the whole error answer so that the error handlers see its body.
        co_await exchange->untilFinished();
        exchange->read();  // throws for every status outside 200 to 299
    }
    // Taken while exchange still points to the reply; the next statement moves it into the stream.
    Response head = exchange->head();
    co_return std::make_unique<StreamingResponse>(std::move(head), std::move(exchange), std::move(scope));
}

}  // namespace detail
}  // namespace dorvo::http
