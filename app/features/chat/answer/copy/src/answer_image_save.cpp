#include "dorvo/chat/answer/copy/answer_image_save.h"

#include "copy_texts.h"

#include <dorvo/http/http_error.h>
#include <dorvo/shell/app_logger.h>

#include <QDateTime>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QUrl>

namespace dorvo::chat::answer {

namespace {

using api::UiResponseModel;
using api::UiResponseType;
using detail::localized;

bool isPlainExtension(const QString &extension)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]+$"));
    return extension.size() <= 9 && pattern.match(extension).hasMatch();
}

qint64 currentMilliseconds()
{
    return QDateTime::currentMSecsSinceEpoch();
}

UiResponseModel notSupported()
{
    return UiResponseModel(UiResponseType::error, localized(&shell::AppLocalizations::fileDownloadNotSupported));
}

}  // namespace

QString answerImageBaseName(qint64 millisecondsSinceEpoch)
{
    return QStringLiteral("dorvoai_image_") + QString::number(millisecondsSinceEpoch);
}

ExtensionFromUrl extensionFromUrl(const QString &url)
{
    ExtensionFromUrl choice;
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    if (!parsed.isValid())
        return choice;
    QStringList segments = parsed.path().split(QLatin1Char('/'));
    if (!segments.isEmpty() && segments.constFirst().isEmpty())
        segments.removeFirst();  // the leading "/" of an absolute path
    if (segments.isEmpty() || (segments.size() == 1 && segments.constFirst().isEmpty()))
        return choice;  // no path: nothing to go by, and nothing to ask about
    const QString last = segments.constLast();
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString extension = last.mid(dot + 1).toLower();
        if (isPlainExtension(extension))
            choice.extension = extension;
    }
    choice.askServer = choice.extension == QLatin1String("png") && !last.toLower().endsWith(QLatin1String(".png"));
    return choice;
}

std::optional<QString> extensionForContentType(const QByteArray &contentType)
{
    const QString name = QString::fromLatin1(contentType.split(';').constFirst().trimmed().toLower());
    // Only a picture type may name the file: a server must not make a picture into a script or a
    // desktop entry by its header.
    if (!name.startsWith(QLatin1String("image/")))
        return std::nullopt;
    const QMimeType type = QMimeDatabase().mimeTypeForName(name);
    if (!type.isValid())
        return std::nullopt;
    const QString suffix = type.preferredSuffix().toLower();
    if (suffix.isEmpty() || !isPlainExtension(suffix))
        return std::nullopt;
    return suffix;
}

AnswerImageSaver::AnswerImageSaver(ImageSaveServices services, http::HttpClient client, std::function<qint64()> now)
    : m_services(std::move(services))
    , m_client(std::move(client))
    , m_now(now ? std::move(now) : std::function<qint64()>(&currentMilliseconds))
{
}

QCoro::Task<UiResponseModel> AnswerImageSaver::save(QString url)
{
    return m_requests.guard(saveUnguarded(std::move(url))).task();
}

QCoro::Task<UiResponseModel> AnswerImageSaver::saveUnguarded(QString url)
{
    // Ends with the saver: checked after each wait before the saver is touched again.
    const http::ScopeToken alive = m_requests.token();
    try {
        const QString name = answerImageBaseName(m_now());
        if (url.startsWith(QLatin1String("data:image/")))
            co_return notSupported();
        // An answer's URL may name anything; only pictures from the web are ever fetched.
        if (!http_images::isWebUrl(QUrl(url.trimmed(), QUrl::TolerantMode)))
            co_return notSupported();
        const QString extension = co_await chooseExtensionUnguarded(url);
        if (!alive->alive())
            co_return notSupported();  // nobody hears it: the guard drops the caller
        co_return co_await downloadImageFromUrl(url, name + QLatin1Char('.') + extension, m_services);
    } catch (const std::exception &error) {
        shell::appLogger().error(QStringLiteral("Saving an answer image failed"), shell::LogError(error));
    }
    co_return UiResponseModel(UiResponseType::error, localized(&shell::AppLocalizations::unexpectedError));
}

QCoro::Task<QString> AnswerImageSaver::chooseExtension(QString url)
{
    return m_requests.guard(chooseExtensionUnguarded(std::move(url))).task();
}

QCoro::Task<QString> AnswerImageSaver::chooseExtensionUnguarded(QString url)
{
    const ExtensionFromUrl fromUrl = extensionFromUrl(url);
    if (!fromUrl.askServer)
        co_return fromUrl.extension;
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    if (!http_images::isWebUrl(parsed))
        co_return fromUrl.extension;
    try {
        http::RequestOptions request;
        request.baseUrl = QString::fromLatin1(parsed.toEncoded());
        const http::Response response =
            co_await http_images::runWithin(m_client, std::move(request), kContentTypeLimit, m_requests);
        if (response.statusCode == 200) {
            if (const auto contentType = response.headers.value("content-type")) {
                if (const auto extension = extensionForContentType(*contentType))
                    co_return *extension;
            }
        }
    } catch (const std::exception &) {
        // No answer in time, an error status, a broken connection: the picture is saved as png.
    }
    co_return fromUrl.extension;
}

}  // namespace dorvo::chat::answer
