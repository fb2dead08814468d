#include <dorvo/texmath/tex_math_image.h>

#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtMath>

#include <optional>

namespace dorvo::texmath {

namespace {
// A formula of absurd size (a matrix of thousands of rows) gives no picture rather than an
// allocation of gigabytes.
constexpr qreal maxPixels = 64.0 * 1024 * 1024;

// Where the typesetter put a right-hand label (in thousandths of an em from the picture's left
// edge) and how the equation aligns in a wider box; both are attributes of the root element.
struct LabelLayout {
    qreal labelFrom = 0;
    qreal tableShare = 0.5;  // how much of the extra width goes left of the equation
};

std::optional<LabelLayout> labelLayout(const TexMathResult &result)
{
    if (!result.ok())
        return std::nullopt;
    const qsizetype rootEnd = result.svg.indexOf('>');
    if (rootEnd < 0)
        return std::nullopt;
    const QString root = QString::fromUtf8(result.svg.left(rootEnd));
    static const QRegularExpression from(QStringLiteral(R"re(\sdata-label-from="(-?[0-9.]+)")re"));
    static const QRegularExpression align(QStringLiteral(R"re(\sdata-table-align="(min|mid|max)")re"));
    const QRegularExpressionMatch fromMatch = from.match(root);
    if (!fromMatch.hasMatch())
        return std::nullopt;
    bool ok = false;
    LabelLayout layout;
    layout.labelFrom = fromMatch.captured(1).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const QString alignment = align.match(root).captured(1);
    layout.tableShare = alignment == QLatin1String("min") ? 0.0 : alignment == QLatin1String("max") ? 1.0 : 0.5;
    return layout;
}

}  // namespace

bool texMathHasLabel(const TexMathResult &result)
{
    return labelLayout(result).has_value();
}

QImage texMathImage(const TexMathResult &result, qreal pixelsPerEm, const QColor &color, qreal devicePixelRatio)
{
    return texMathImage(result, pixelsPerEm, color, devicePixelRatio, 0);
}

QImage texMathImage(const TexMathResult &result, qreal pixelsPerEm, const QColor &color, qreal devicePixelRatio,
                    qreal boxWidth)
{
    if (!result.ok() || result.svg.isEmpty() || pixelsPerEm <= 0 || devicePixelRatio <= 0)
        return {};
    QSvgRenderer svg(result.svgWithColor(color));
    if (!svg.isValid())
        return {};
    // The picture keeps the exact scale (its box rounded up to whole pixels, the ink not
    // stretched to fill them), so the baseline lies exactly ascentEm * pixelsPerEm down.
    const QSizeF size(result.widthEm * pixelsPerEm, result.heightEm * pixelsPerEm);
    const std::optional<LabelLayout> label = boxWidth > size.width() ? labelLayout(result) : std::nullopt;
    const qreal width = label ? boxWidth : size.width();
    const qreal pixels = width * size.height() * devicePixelRatio * devicePixelRatio;
    if (pixels > maxPixels)
        return {};
    QImage image(qCeil(width * devicePixelRatio), qCeil(size.height() * devicePixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!label) {
        svg.render(&painter, QRectF(QPointF(0, 0), size));
        return image;
    }
    // The picture is drawn twice, each time clipped to one part: the equation moved by its share
    // of the extra width, the label moved against the right edge. The label begins right of the
    // equation's ink, so the two clips split the picture in the gap between them.
    const qreal extra = width - size.width();
    const qreal split = label->labelFrom / 1000.0 * pixelsPerEm;
    const qreal tableShift = extra * label->tableShare;
    painter.save();
    painter.setClipRect(QRectF(0, 0, split + tableShift, size.height()));
    svg.render(&painter, QRectF(QPointF(tableShift, 0), size));
    painter.restore();
    painter.setClipRect(QRectF(split + extra, 0, width - split - extra, size.height()));
    svg.render(&painter, QRectF(QPointF(extra, 0), size));
    return image;
}

}  // namespace dorvo::texmath
