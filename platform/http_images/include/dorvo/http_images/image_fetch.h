#pragma once

#include <dorvo/http/http_client.h>
#include <dorvo/http/request_scope.h>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace dorvo::http_images {

/// How long a picture from the web may take, from the request to its last byte.
inline constexpr std::chrono::milliseconds kImageTimeLimit{10000};

/// Why a picture could not be had.
enum class FetchFailure {
    unsupportedScheme,  ///< not http, https or (where allowed) a data URL
    timedOut,           ///< the time limit passed
    badStatus,          ///< an answer outside 200 to 299
    notAnImage,         ///< the bytes do not decode as a picture
    connection,         ///< the transport failed (refused, reset, bad certificate, ...)
};

/// The failure's name, for logs and tests.
const char *failureName(FetchFailure failure);

/// A picture that could not be fetched; the text never carries the URL's query.
class ImageFetchError : public std::runtime_error {
public:
    ImageFetchError(FetchFailure failure, const std::string &message, std::optional<int> status = std::nullopt);
    /// What went wrong.
    FetchFailure failure() const { return m_failure; }
    /// The HTTP status of a refused answer.
    std::optional<int> status() const { return m_status; }

private:
    FetchFailure m_failure;
    std::optional<int> m_status;
};

/// True for an absolute http or https URL with a host: the only ones fetched from the network.
/// Everything else that arrives from outside (file, qrc, ftp, relative paths) is never opened.
bool isWebUrl(const QUrl &url);

/// The bytes of a "data:" URL (base64 or percent-encoded) and its media type; none when the text
/// is not a well-formed data URL.
struct DataUrl {
    QString mediaType;  ///< lower case, without parameters; "text/plain" when the URL names none
    QByteArray bytes;
};
std::optional<DataUrl> decodeDataUrl(const QString &url);

/// The image format that the first bytes show ("png", "jpeg", "gif", "webp", "bmp", "tiff", "ico",
/// "cur" or "svg", as QImageReader names them), or empty when they show none of these.
QByteArray imageFormatOf(const QByteArray &bytes);

/// The picture in `bytes`, whatever its format (the content decides, not a name or a header);
/// scaled down to fit `maxSize` when that is valid; null when the bytes are no picture.
QImage decodeImage(const QByteArray &bytes, QSize maxSize = {});

/// The client for pictures from outside: the process's network access manager, no interceptors
/// (no session header may reach another host), redirects followed only to a scheme at least as
/// safe, and the time limits of `kImageTimeLimit`.
http::HttpClient webImageClient();

/// A GET of `request` that ends within `limit` (from now to the last byte of the body, whatever
/// the server trickles) or fails with ImageFetchError::timedOut. The request belongs to `owner`:
/// its end aborts the request and the awaiting coroutine is never resumed. Any other failure
/// comes as the client throws it (HttpError).
http::ScopedTask<http::Response> getWithin(const http::HttpClient &client, http::RequestOptions request,
                                           std::chrono::milliseconds limit, http::RequestScope &owner);

/// getWithin without the guard, for layers that add steps of their own and guard the whole with
/// the same owner once: it always completes, once the owner has ended with HttpError of the kind
/// cancelled, so the caller must check its owner's token after awaiting it.
QCoro::Task<http::Response> runWithin(const http::HttpClient &client, http::RequestOptions request,
                                      std::chrono::milliseconds limit, http::RequestScope &owner);

/// A picture fetched from the web or read from a data URL.
struct FetchedImage {
    QByteArray bytes;  ///< as received
    QImage image;      ///< decoded; null when the caller asked to decode it later itself
};

/// What fetchImage does with the bytes before it hands them over.
enum class Decode {
    now,       ///< decode them (on the calling thread); failing to decode is a failure
    sniffOnly  ///< only check that their header names a picture format and size; decode later
};

/// The picture at `url`: an http or https URL fetched with getWithin (only an answer of 200 to
/// 299 counts), or, when `allowDataUrl`, a data URL decoded in place. Throws ImageFetchError for
/// every failure.
http::ScopedTask<FetchedImage> fetchImage(const http::HttpClient &client, const QString &url,
                                          std::chrono::milliseconds limit, http::RequestScope &owner,
                                          bool allowDataUrl = true, Decode decode = Decode::now);

/// Whether the header of `bytes` names a picture format and a size (nothing is decoded).
bool looksLikeImage(const QByteArray &bytes);

}  // namespace dorvo::http_images
