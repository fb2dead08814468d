#pragma once

#include "dorvo/http_images/image_fetch.h"

#include <dorvo/http/http_client.h>

#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class QQmlEngine;

namespace dorvo::http_images {

/// The host part of the provider's image URLs ("image://httpimage/...").
inline constexpr char kHttpImageProviderId[] = "httpimage";

/// The image source that shows the picture at `url` through the provider: the URL travels
/// percent-encoded as the image id, so its own "/", "?" and "#" reach the provider unchanged.
QUrl httpImageSource(const QString &url);

/// The web URL inside an image id of the provider (the inverse of httpImageSource's encoding).
QString urlOfImageId(const QString &id);

/// Pictures for QML's Image from http and https URLs, and from data URLs holding a picture,
/// fetched through dorvo_http with a time limit. Any other URL (file, qrc, a relative path)
/// fails without touching the disk or the network; so does an answer outside 200 to 299 or one
/// that is no picture. A QML Image gets its source from `HttpImages.source(url)`.
class HttpImageProvider : public QQuickAsyncImageProvider {
public:
    /// A provider sending through `client`, each picture within `limit`. Create it on the thread
    /// that runs the network (the UI thread).
    explicit HttpImageProvider(http::HttpClient client = webImageClient(),
                               std::chrono::milliseconds limit = kImageTimeLimit);

    /// Called by the engine's image loader thread: a response that does its work on the UI thread.
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    http::HttpClient m_client;
    std::chrono::milliseconds m_limit;
    QThread *m_home;
};

/// Registers the provider with `engine` (which owns it) under kHttpImageProviderId. Call it on
/// the UI thread before the first view loads a picture.
void installHttpImageProvider(QQmlEngine &engine, http::HttpClient client = webImageClient(),
                              std::chrono::milliseconds limit = kImageTimeLimit);

/// The QML face: `HttpImages.source(url)` builds an Image source for a web picture.
class HttpImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit HttpImages(QObject *parent = nullptr) : QObject(parent) {}
    /// The Image source for the picture at `url`; an empty URL gives an empty source.
    Q_INVOKABLE QUrl source(const QString &url) const;
};

}  // namespace dorvo::http_images
