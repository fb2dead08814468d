#include <dorvo/texmath/tex_math_image.h>

#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace dorvo::texmath {

namespace {
// A formula of absurd size (a matrix of thousands of rows) gives no picture rather than an
// allocation of gigabytes.
constexpr qreal maxPixels = 64.0 * 1024 * 1024;
}  // namespace

QImage texMathImage(const TexMathResult &result, qreal pixelsPerEm, const QColor &color, qreal devicePixelRatio)
{
    if (!result.ok() || result.svg.isEmpty() || pixelsPerEm <= 0 || devicePixelRatio <= 0)
        return {};
    QSvgRenderer svg(result.svgWithColor(color));
    if (!svg.isValid())
        return {};
    // The picture keeps the exact scale (its box rounded up to whole pixels, the ink not
    // stretched to fill them), so the baseline lies exactly ascentEm * pixelsPerEm down.
    const QSizeF size(result.widthEm * pixelsPerEm, result.heightEm * pixelsPerEm);
    const qreal pixels = size.width() * size.height() * devicePixelRatio * devicePixelRatio;
    if (pixels > maxPixels)
        return {};
    QImage image(qCeil(size.width() * devicePixelRatio), qCeil(size.height() * devicePixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

}  // namespace dorvo::texmath
