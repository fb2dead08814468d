#pragma once

#include <QImage>
#include <QObject>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace dorvo::http_images {

/// The host part of the packaged pictures' image URLs ("image://packaged/...").
inline constexpr char kPackagedImageProviderId[] = "packaged";

/// The image source that shows the packaged picture at `resource` through the provider:
/// "qrc:/Dorvo/Shell/logo.svg" gives "image://packaged/Dorvo/Shell/logo.svg". Anything that is
/// no resource URL (a file, a web URL, a path leaving the root) gives an empty URL.
QUrl packagedImageSource(const QUrl &resource);

/// The resource path (":/Dorvo/Shell/logo.svg") that an image id of the provider names, or an
/// empty text when the id names none (empty, absolute, with "." or ".." steps or backslashes).
QString resourcePathOfImageId(const QString &id);

/// The size a picture of `natural` size is rendered at for `requested`, as an Image's
/// sourceSize asks: fitted into the requested box keeping its aspect ratio (enlarged as well as
/// shrunk); a side that is 0 or less is derived from the other; nothing requested: `natural`.
QSize packagedImageSize(QSize natural, QSize requested);

/// The packaged picture an image id names, rendered at packagedImageSize; null (with `error`
/// set when given) when the id names no resource or its bytes name no picture format that
/// imageFormatOf knows.
QImage renderPackagedImage(const QString &id, QSize requested, QString *error = nullptr);

/// The pictures packaged with the client (logos, icons) for QML's Image. Reading them through a
/// provider with the format named by their bytes keeps Qt Quick from asking every image plugin
/// installed on the machine which formats it reads (which loads them all, PDF's with its
/// library) the first time a view shows a local picture. Serves ":/" resources only.
class PackagedImageProvider : public QQuickImageProvider {
public:
    PackagedImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

/// Registers the provider with `engine` (which owns it) under kPackagedImageProviderId, unless
/// the engine has one under that name already.
void installPackagedImageProvider(QQmlEngine &engine);

/// The QML face: `PackagedImages.source(Qt.resolvedUrl("assets/img/logo.svg"))` is the Image
/// source for a picture packaged beside the QML file.
class PackagedImages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    /// The engine's instance. An engine that builds packaged sources also gets the provider that
    /// serves them, so no view or viewer can show a packaged picture that nothing serves.
    static PackagedImages *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    // Without a default constructor, so that QML creates the instance through create().
    explicit PackagedImages(QObject *parent) : QObject(parent) {}
    /// The Image source for the packaged picture at `resource` (a "qrc:" URL); empty, with a
    /// warning, for anything else.
    Q_INVOKABLE QUrl source(const QUrl &resource) const;
};

}  // namespace dorvo::http_images
