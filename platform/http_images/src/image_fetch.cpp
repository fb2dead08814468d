#include "dorvo/http_images/image_fetch.h"

#include <dorvo/http/http_error.h>

#include <QBuffer>
#include <QImageReader>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace dorvo::http_images {

namespace {

bool isTimeout(http::ErrorKind kind)
{
    return kind == http::ErrorKind::ConnectTimeout || kind == http::ErrorKind::ReceiveTimeout ||
           kind == http::ErrorKind::SendTimeout;
}

ImageFetchError timedOutError()
{
    return ImageFetchError(FetchFailure::timedOut, "The picture did not arrive in time.");
}

// Not guarded by the owner's scope: it always completes (with the cancelled kind once the owner
// or the time limit has ended the cut-off scope), so callers can guard a whole sequence of steps
// once without leaving a dropped frame behind. A free function with by-value parameters, since
// a lambda coroutine's captures die before its frame.
QCoro::Task<http::Response> awaitWithin(http::HttpClient client, http::RequestOptions request, http::ScopeToken token,
                                        QPointer<http::RequestScope> cutoff, std::shared_ptr<bool> timedOut)
{
    std::optional<http::Response> response;
    std::exception_ptr failure;
    try {
        response.emplace(co_await client.run(std::move(request), std::move(token)));
    } catch (...) {
        failure = std::current_exception();
    }
    if (cutoff)
        cutoff->deleteLater();
    if (!failure)
        co_return std::move(*response);
    try {
        std::rethrow_exception(failure);
    } catch (const http::HttpError &error) {
        if (isTimeout(error.kind()) || (error.kind() == http::ErrorKind::Cancelled && *timedOut))
            throw timedOutError();
        throw;
    }
}

// Starts the request under a scope of its own, a child of the owner's: the owner's end deletes it
// (which aborts the request), and so does the time limit.
QCoro::Task<http::Response> startWithin(const http::HttpClient &client, http::RequestOptions request,
                                        std::chrono::milliseconds limit, http::RequestScope &owner)
{
    if (!request.connectTimeout)
        request.connectTimeout = limit;
    if (!request.receiveTimeout)
        request.receiveTimeout = limit;
    auto *cutoff = new http::RequestScope(&owner);
    auto timedOut = std::make_shared<bool>(false);
    auto *timer = new QTimer(cutoff);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, cutoff, [cutoff, timedOut] {
        *timedOut = true;
        cutoff->deleteLater();
    });
    timer->start(limit);
    return awaitWithin(client, std::move(request), cutoff->token(), cutoff, timedOut);
}

http::RequestOptions imageRequest(const QUrl &url)
{
    http::RequestOptions request;
    request.baseUrl = QString::fromLatin1(url.toEncoded());
    request.headers.set("Accept", "image/*");
    return request;
}

QByteArray bodyBytes(const http::Response &response)
{
    // Bodies of other types than JSON arrive as text holding the raw bytes; a JSON body is no
    // picture whatever it holds.
    if (response.dataIsText && response.data.is_string())
        return QByteArray::fromStdString(response.data.get_ref<const std::string &>());
    return {};
}

// Decodes or sniffs the bytes as asked; false when they are no picture.
bool accept(FetchedImage &fetched, Decode decode)
{
    if (decode == Decode::sniffOnly)
        return looksLikeImage(fetched.bytes);
    fetched.image = decodeImage(fetched.bytes);
    return !fetched.image.isNull();
}

QCoro::Task<FetchedImage> fetchWebImage(QCoro::Task<http::Response> request, Decode decode)
{
    http::Response response;
    try {
        response = co_await std::move(request);
    } catch (const http::HttpError &error) {
        if (error.kind() == http::ErrorKind::BadResponse && error.response() && error.response()->statusCode)
            throw ImageFetchError(FetchFailure::badStatus, error.what(), error.response()->statusCode);
        throw ImageFetchError(FetchFailure::connection, error.what());
    }
    FetchedImage fetched;
    fetched.bytes = bodyBytes(response);
    if (!accept(fetched, decode))
        throw ImageFetchError(FetchFailure::notAnImage, "The answer is not a picture.");
    co_return fetched;
}

QCoro::Task<FetchedImage> fetchDataImage(QString url, Decode decode)
{
    const std::optional<DataUrl> data = decodeDataUrl(url);
    if (!data)
        throw ImageFetchError(FetchFailure::notAnImage, "The data URL cannot be read.");
    FetchedImage fetched{data->bytes, {}};
    if (!accept(fetched, decode))
        throw ImageFetchError(FetchFailure::notAnImage, "The data URL holds no picture.");
    co_return fetched;
}

QCoro::Task<FetchedImage> refuse(ImageFetchError error)
{
    throw error;
    co_return FetchedImage{};  // never reached; makes this function a coroutine
}

}  // namespace

const char *failureName(FetchFailure failure)
{
    switch (failure) {
    case FetchFailure::unsupportedScheme: return "unsupportedScheme";
    case FetchFailure::timedOut: return "timedOut";
    case FetchFailure::badStatus: return "badStatus";
    case FetchFailure::notAnImage: return "notAnImage";
    case FetchFailure::connection: return "connection";
    }
    return "unknown";
}

ImageFetchError::ImageFetchError(FetchFailure failure, const std::string &message, std::optional<int> status)
    : std::runtime_error(message)
    , m_failure(failure)
    , m_status(status)
{
}

bool isWebUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

std::optional<DataUrl> decodeDataUrl(const QString &url)
{
    if (!url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QString header = url.mid(5, comma - 5);
    const QByteArray payload = QByteArray::fromPercentEncoding(url.mid(comma + 1).toUtf8());
    QStringList parts = header.split(QLatin1Char(';'));
    const bool base64 = parts.size() > 1 && parts.last().trimmed().compare(QLatin1String("base64"), Qt::CaseInsensitive) == 0;
    DataUrl data;
    data.mediaType = parts.first().trimmed().toLower();
    if (data.mediaType.isEmpty())
        data.mediaType = QStringLiteral("text/plain");
    if (!base64) {
        data.bytes = payload;
        return data;
    }
    const auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    data.bytes = decoded.decoded;
    return data;
}

QByteArray imageFormatOf(const QByteArray &bytes)
{
    const auto startsWith = [&bytes](qsizetype at, const char *magic) {
        return bytes.mid(at, qstrlen(magic)) == QByteArrayView(magic);
    };
    if (startsWith(0, "\x89PNG\r\n\x1a\n"))
        return "png";
    if (startsWith(0, "\xff\xd8\xff"))
        return "jpeg";
    if (startsWith(0, "GIF87a") || startsWith(0, "GIF89a"))
        return "gif";
    if (startsWith(0, "RIFF") && startsWith(8, "WEBP"))
        return "webp";
    if (startsWith(0, "BM"))
        return "bmp";
    if (bytes.size() >= 4 && ((startsWith(0, "II*") && bytes.at(3) == 0) ||
                              (startsWith(0, "MM") && bytes.at(2) == 0 && bytes.at(3) == '*')))
        return "tiff";
    if (bytes.size() >= 4 && bytes.at(0) == 0 && bytes.at(1) == 0 && bytes.at(3) == 0 &&
        (bytes.at(2) == 1 || bytes.at(2) == 2))
        return bytes.at(2) == 1 ? "ico" : "cur";
    // An SVG document: markup that opens with its XML declaration or its root element.
    QByteArrayView head = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 4096));
    if (head.startsWith("\xef\xbb\xbf"))
        head = head.sliced(3);
    head = head.trimmed();
    if ((head.startsWith("<?xml") || head.startsWith("<svg")) && head.contains("<svg"))
        return "svg";
    return {};
}

namespace {

// Named, the format is read by its own handler: Qt loads no plugin for PNG and BMP and only the
// format's plugin for the others. Left to the content, Qt loads every image plugin (PDF's among
// them, with its library) to ask each whether it reads the bytes, and keeps them all loaded.
void chooseFormat(QImageReader &reader, const QByteArray &bytes)
{
    const QByteArray format = imageFormatOf(bytes);
    if (format.isEmpty()) {
        reader.setDecideFormatFromContent(true);
        return;
    }
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
}

}  // namespace

QImage decodeImage(const QByteArray &bytes, QSize maxSize)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    chooseFormat(reader, bytes);
    if (!reader.canRead())
        return {};
    const QSize size = reader.size();
    if (maxSize.isValid() && size.isValid() && (size.width() > maxSize.width() || size.height() > maxSize.height()))
        reader.setScaledSize(size.scaled(maxSize, Qt::KeepAspectRatio));
    return reader.read();
}

bool looksLikeImage(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    chooseFormat(reader, bytes);
    return reader.canRead() && reader.size().isValid();
}

http::HttpClient webImageClient()
{
    http::BaseOptions options;
    options.connectTimeout = kImageTimeLimit;
    options.receiveTimeout = kImageTimeLimit;
    // Pictures on the web move between hosts; Qt then refuses a step down from https to http
    // and any scheme other than http and https.
    options.followRedirects = true;
    return http::HttpClient(std::move(options));
}

QCoro::Task<http::Response> runWithin(const http::HttpClient &client, http::RequestOptions request,
                                      std::chrono::milliseconds limit, http::RequestScope &owner)
{
    return startWithin(client, std::move(request), limit, owner);
}

http::ScopedTask<http::Response> getWithin(const http::HttpClient &client, http::RequestOptions request,
                                           std::chrono::milliseconds limit, http::RequestScope &owner)
{
    return owner.guard(startWithin(client, std::move(request), limit, owner));
}

http::ScopedTask<FetchedImage> fetchImage(const http::HttpClient &client, const QString &url,
                                          std::chrono::milliseconds limit, http::RequestScope &owner,
                                          bool allowDataUrl, Decode decode)
{
    const QString trimmed = url.trimmed();
    if (allowDataUrl && trimmed.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return owner.guard(fetchDataImage(trimmed, decode));
    // Tolerant, as a browser reads a link: a blank or a stray "%" in a model's URL is repaired, not refused.
    const QUrl parsed(trimmed, QUrl::TolerantMode);
    if (!isWebUrl(parsed)) {
        return owner.guard(refuse(ImageFetchError(FetchFailure::unsupportedScheme,
                                                  "Only http and https pictures are fetched.")));
    }
    return owner.guard(fetchWebImage(startWithin(client, imageRequest(parsed), limit, owner), decode));
}

}  // namespace dorvo::http_images
