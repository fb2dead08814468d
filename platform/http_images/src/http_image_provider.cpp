#include "dorvo/http_images/http_image_provider.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextureFactory>

#include <optional>
#include <utility>

namespace dorvo::http_images {

namespace {

/// One picture on its way. The engine creates it on its loader thread; it moves itself to the UI
/// thread at once, because the network and the coroutines live there and because finished() must
/// then reach its own bookkeeping directly: the loader checks that flag right after it connects,
/// so a picture that arrives early is not lost. The loader thread later reads the result (which
/// is when the bytes are decoded, off the UI thread) and deletes the response.
class HttpImageResponse : public QQuickImageResponse {
public:
    HttpImageResponse(QString url, QSize requestedSize, http::HttpClient client, std::chrono::milliseconds limit,
                      QThread *home)
        : m_url(std::move(url))
        , m_requestedSize(requestedSize)
        , m_client(std::move(client))
        , m_limit(limit)
    {
        moveToThread(home);
        QMetaObject::invokeMethod(this, [this] { start(); }, Qt::QueuedConnection);
    }

    QQuickTextureFactory *textureFactory() const override
    {
        QMutexLocker lock(&m_mutex);
        decodeOnce();
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }

    QString errorString() const override
    {
        QMutexLocker lock(&m_mutex);
        if (!m_error.isEmpty())
            return m_error;
        decodeOnce();
        return m_decodeError;
    }

    void cancel() override
    {
        // May come from the loader thread; the request is ended where it runs.
        QMetaObject::invokeMethod(this, [this] { abort(); }, Qt::QueuedConnection);
    }

private:
    void start()
    {
        if (m_done)
            return;
        m_scope = new http::RequestScope(this);
        [[maybe_unused]] auto running = load();
    }

    // A member coroutine: it awaits only through the response's scope, which the response's end
    // takes with it, so it never resumes on a deleted response.
    QCoro::Task<void> load()
    {
        try {
            FetchedImage fetched =
                co_await fetchImage(m_client, m_url, m_limit, *m_scope, true, Decode::sniffOnly);
            finish(std::move(fetched.bytes), {});
        } catch (const ImageFetchError &error) {
            finish({}, QString::fromStdString(error.what()));
        } catch (const std::exception &error) {
            finish({}, QString::fromStdString(error.what()));
        }
    }

    void abort()
    {
        if (m_done)
            return;
        delete m_scope;  // aborts the request; the waiting coroutine is dropped
        m_scope = nullptr;
        // The engine still waits for finished() before it lets go of a cancelled response.
        finish({}, QStringLiteral("The picture was no longer wanted."));
    }

    void finish(QByteArray bytes, QString error)
    {
        if (m_done)
            return;
        m_done = true;
        {
            QMutexLocker lock(&m_mutex);
            m_bytes = std::move(bytes);
            m_error = error.isEmpty() && m_bytes.isEmpty() ? QStringLiteral("The picture is empty.") : error;
        }
        emit finished();
    }

    // Runs on the loader thread under the mutex: big pictures are decoded away from the UI thread.
    void decodeOnce() const
    {
        if (m_decoded || !m_error.isEmpty())
            return;
        m_decoded = true;
        m_image = decodeImage(m_bytes, m_requestedSize);
        m_bytes.clear();
        if (m_image.isNull())
            m_decodeError = QStringLiteral("The answer is not a picture.");
    }

    const QString m_url;
    const QSize m_requestedSize;
    const http::HttpClient m_client;
    const std::chrono::milliseconds m_limit;
    http::RequestScope *m_scope = nullptr;
    bool m_done = false;  // UI thread only

    mutable QMutex m_mutex;
    mutable QByteArray m_bytes;
    mutable QImage m_image;
    mutable bool m_decoded = false;
    mutable QString m_decodeError;
    QString m_error;
};

}  // namespace

QUrl httpImageSource(const QString &url)
{
    if (url.isEmpty())
        return {};
    return QUrl(QStringLiteral("image://%1/").arg(QLatin1String(kHttpImageProviderId)) +
                    QString::fromLatin1(QUrl::toPercentEncoding(url)),
                QUrl::StrictMode);
}

QString urlOfImageId(const QString &id)
{
    // The engine may hand over the id partly decoded; an encoded "%" ("%25") is never decoded
    // there, so decoding once more gives the URL back either way.
    return QUrl::fromPercentEncoding(id.toUtf8());
}

HttpImageProvider::HttpImageProvider(http::HttpClient client, std::chrono::milliseconds limit)
    : m_client(std::move(client))
    , m_limit(limit)
    , m_home(QThread::currentThread())
{
}

QQuickImageResponse *HttpImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    return new HttpImageResponse(urlOfImageId(id), requestedSize, m_client, m_limit, m_home);
}

void installHttpImageProvider(QQmlEngine &engine, http::HttpClient client, std::chrono::milliseconds limit)
{
    engine.addImageProvider(QLatin1String(kHttpImageProviderId), new HttpImageProvider(std::move(client), limit));
}

QUrl HttpImages::source(const QString &url) const
{
    return httpImageSource(url);
}

}  // namespace dorvo::http_images

#include "dorvo/http_images/moc_http_image_provider.cpp"
