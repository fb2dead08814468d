#include "dorvo/http_images/packaged_image_provider.h"

#include "dorvo/http_images/image_fetch.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QQmlEngine>

#include <cmath>

namespace dorvo::http_images {

namespace {

Q_LOGGING_CATEGORY(lcPackagedImages, "dorvo.packaged_images")

int scaledSide(int side, int from, int to)
{
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(side) * to / from)));
}

}  // namespace

QString resourcePathOfImageId(const QString &id)
{
    if (id.isEmpty() || id.startsWith(QLatin1Char('/')) || id.contains(QLatin1Char('\\')) ||
        id.contains(QLatin1Char('?')) || id.contains(QLatin1Char('#')))
        return {};
    const QStringList steps = id.split(QLatin1Char('/'));
    // split() keeps empty parts, so "a//b" and a trailing "/" are refused here too.
    for (const QString &step : steps) {
        if (step.isEmpty() || step == QLatin1String(".") || step == QLatin1String(".."))
            return {};
    }
    // The ":" prefix keeps QFile inside the resources, whatever the id holds.
    return QStringLiteral(":/") + id;
}

QUrl packagedImageSource(const QUrl &resource)
{
    if (!resource.isValid() || resource.scheme() != QLatin1String("qrc") || !resource.host().isEmpty() ||
        resource.hasQuery() || resource.hasFragment())
        return {};
    // Decoded before the check, so that percent-encoded characters are judged as what they stand
    // for; setPath below encodes them again.
    const QString path = resource.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/')) || resourcePathOfImageId(path.mid(1)).isEmpty())
        return {};
    QUrl source;
    source.setScheme(QStringLiteral("image"));
    source.setHost(QLatin1String(kPackagedImageProviderId));
    source.setPath(path, QUrl::DecodedMode);
    return source;
}

QSize packagedImageSize(QSize natural, QSize requested)
{
    const int width = requested.width() > 0 ? requested.width() : 0;
    const int height = requested.height() > 0 ? requested.height() : 0;
    if (width == 0 && height == 0)
        return natural;
    // Without a natural size there is no aspect ratio to keep, and the divisions below would have
    // a zero divisor. Only a box with both sides given can then be used, as it stands.
    if (natural.isEmpty())
        return width > 0 && height > 0 ? QSize(width, height) : natural;
    // 200x100 in a 50x50 box gives 50x25; 200x1 would give 50x0, which expandedTo raises to 50x1.
    if (width > 0 && height > 0)
        return natural.scaled(width, height, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (width > 0)
        return {width, scaledSide(natural.height(), natural.width(), width)};
    return {scaledSide(natural.width(), natural.height(), height), height};
}

QImage renderPackagedImage(const QString &id, QSize requested, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    const QString path = resourcePathOfImageId(id);
    if (path.isEmpty())
        return fail(QStringLiteral("Not a packaged picture: %1").arg(id));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("No packaged picture at %1").arg(path));
    QByteArray bytes = file.readAll();
    // Named by its bytes, the picture is read by its own handler alone; a reader left to guess
    // would ask (and load) every image plugin on the machine.
    const QByteArray format = imageFormatOf(bytes);
    if (format.isEmpty())
        return fail(QStringLiteral("The packaged file %1 is no picture").arg(path));
    // The buffer reads `bytes` in place, so `bytes` must stay unchanged and outlive both buffer
    // and reader.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // Invalid when the handler cannot tell the size before decoding; unless both sides were
    // requested, the target is then invalid too and the picture is read unscaled.
    const QSize natural = reader.size();
    const QSize target = packagedImageSize(natural, requested);
    // A vector picture is drawn at the target size, so it stays sharp at any scale.
    if (target.isValid() && target != natural)
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return fail(QStringLiteral("The packaged picture %1 cannot be read: %2").arg(path, reader.errorString()));
    return image;
}

PackagedImageProvider::PackagedImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage PackagedImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    QString error;
    QImage image = renderPackagedImage(id, requestedSize, &error);
    if (image.isNull())
        qCWarning(lcPackagedImages).noquote() << error;
    if (size)
        *size = image.size();
    return image;
}

void installPackagedImageProvider(QQmlEngine &engine)
{
    // A provider already registered stays in place, so repeated calls for one engine are harmless.
    if (!engine.imageProvider(QLatin1String(kPackagedImageProviderId)))
        engine.addImageProvider(QLatin1String(kPackagedImageProviderId), new PackagedImageProvider);
}

PackagedImages *PackagedImages::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    if (qmlEngine)
        installPackagedImageProvider(*qmlEngine);
    return new PackagedImages(nullptr);
}

QUrl PackagedImages::source(const QUrl &resource) const
{
    // An empty URL gives an empty source without the warning below.
    if (resource.isEmpty())
        return {};
    const QUrl source = packagedImageSource(resource);
    // A view that names a picture outside the resources is a mistake to see at once.
    if (source.isEmpty())
        qCWarning(lcPackagedImages).noquote() << "Not a packaged picture:" << resource.toString();
    return source;
}

}  // namespace dorvo::http_images

#include "dorvo/http_images/moc_packaged_image_provider.cpp"
