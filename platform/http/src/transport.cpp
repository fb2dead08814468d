#include "transport.h"

#include "dorvo/http/http_error.h"
#include "reply_watch.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

namespace dorvo::http {

bool isJsonContentType(const QByteArray &contentType)
{
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || mime.endsWith("+json");
}

namespace detail {

namespace {

QByteArray encodeBody(const RequestOptions &options)
{
    if (const auto *json = std::get_if<nlohmann::ordered_json>(&options.body)) {
        try {
            return QByteArray::fromStdString(json->dump());
        } catch (const std::exception &error) {
            throw HttpError(ErrorKind::Unknown, options, std::nullopt, std::string(error.what()),
                            "The request body could not be encoded.");
        }
    }
    if (const auto *text = std::get_if<std::string>(&options.body))
        return QByteArray::fromStdString(*text);
    return {};
}

QNetworkRequest makeRequest(const RequestOptions &options)
{
    QNetworkRequest request(QUrl::fromEncoded(options.url().toUtf8(), QUrl::StrictMode));
    for (const auto &[name, value] : options.headers.entries())
        request.setRawHeader(name, value);
    if (options.contentType)
        request.setRawHeader("Content-Type", *options.contentType);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         options.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                 : QNetworkRequest::ManualRedirectPolicy);
    // The API is stateless: no cookies and no cache may leak between sessions.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

std::string describeStatus(int status)
{
    return "The request failed with the status code " + std::to_string(status) + '.';
}

}  // namespace

void LaterDeleter::operator()(QObject *object) const
{
    if (object)
        object->deleteLater();
}

Response readReply(QNetworkReply &reply, const RequestOptions &options)
{
    const QVariant statusAttribute = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError networkError = reply.error();
    // Codes below 100 are failures of the connection itself; a body cut off after the headers
    // counts as one too, since what arrived cannot be trusted.
    const bool transportBroke = networkError != QNetworkReply::NoError && networkError < 100;
    if (!statusAttribute.isValid() || transportBroke) {
        if (networkError == QNetworkReply::OperationCanceledError)
            throw HttpError(ErrorKind::Cancelled, options, std::nullopt, std::nullopt, "The request was cancelled.");
        if (networkError == QNetworkReply::SslHandshakeFailedError)
            throw HttpError(ErrorKind::BadCertificate, options, std::nullopt, reply.errorString().toStdString(),
                            "The certificate of the server was not accepted.");
        HttpError error(ErrorKind::ConnectionError, options, std::nullopt, reply.errorString().toStdString(),
                        "The connection to the server failed.");
        error.setTransportFailure(true);
        throw error;
    }

    Response response;
    response.options = options;
    response.statusCode = statusAttribute.toInt();
    response.statusMessage = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    for (const auto &[name, value] : reply.rawHeaderPairs())
        response.headers.add(name, value);
    const QByteArray body = reply.readAll();
    const QByteArray contentType = reply.rawHeader("Content-Type");
    if (isJsonContentType(contentType)) {
        if (!body.isEmpty()) {
            try {
                response.data = nlohmann::ordered_json::parse(body.constBegin(), body.constEnd());
            } catch (const nlohmann::json::parse_error &parseError) {
                response.data = body.toStdString();
                response.dataIsText = true;
                // The parser's own text quotes the body; the cause may end up in logs, so it names
                // only the place.
                throw HttpError(ErrorKind::Unknown, options, response,
                                "FormatException: invalid JSON at byte " + std::to_string(parseError.byte),
                                "The response body could not be read.");
            }
        }
    } else {
        response.data = body.toStdString();
        response.dataIsText = true;
    }
    const int status = *response.statusCode;
    if (status < 200 || status > 299)
        throw HttpError(ErrorKind::BadResponse, options, response, std::nullopt, describeStatus(status));
    return response;
}

QNetworkReply *startReply(QNetworkAccessManager &manager, const RequestOptions &options)
{
    const QUrl url = QUrl::fromEncoded(options.url().toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw HttpError(ErrorKind::Unknown, options, std::nullopt, "invalid URL", "The request URL is not valid.");
    const QByteArray body = encodeBody(options);
    return manager.sendCustomRequest(makeRequest(options), options.method, body);
}

QCoro::Task<Response> transmit(QPointer<QNetworkAccessManager> manager, RequestOptions options,
                               QPointer<QObject> owner, bool hasOwner)
{
    if (hasOwner && !owner)
        throw HttpError(ErrorKind::Cancelled, options, std::nullopt, std::nullopt, "The request was cancelled.");
    if (!manager)
        throw HttpError(ErrorKind::Unknown, options, std::nullopt, "no network access manager");
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(startReply(*manager, options));
    ReplyWatch watch(reply.get(), options.connectTimeout, options.sendTimeout, options.receiveTimeout,
                     owner.data());
    co_await reply.get();
    if (const auto reason = watch.abortReason())
        throw HttpError(*reason, options, std::nullopt, std::nullopt,
                        *reason == ErrorKind::Cancelled ? "The request was cancelled." : "The request timed out.");
    co_return readReply(*reply, options);
}

}  // namespace detail
}  // namespace dorvo::http
