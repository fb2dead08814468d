/*
 * Works in box coordinates first and in artboard units last, keeping no state between calls; the
 * QML method wraps the same calculation and turns a missing result into an invalid QVariant.
 */
#include "dorvo/shell/login/eye_tracking.h"

#include <algorithm>
#include <cmath>

namespace dorvo::shell {

std::optional<QPointF> eyeTarget(const EyeTrackingInput &input)
{
    const qreal w = input.box.width();
    const qreal h = input.box.height();
    if (!input.loaded || !input.pointer || w <= 0 || h <= 0)
        return std::nullopt;
    const qreal aw = input.artboard.width();
    const qreal ah = input.artboard.height();
    if (aw <= 0 || ah <= 0)
        return std::nullopt;

    QPointF point = *input.pointer;
    const bool outside = point.x() < 0 || point.x() > w || point.y() < 0 || point.y() > h;
    if (outside) {
        // Onto the border, along the line from the centre: far away the eyes look at the edge.
        const qreal dx = point.x() - w / 2;
        const qreal dy = point.y() - h / 2;
        // The larger ratio belongs to the border crossed first, and outside the box it exceeds 1.
        // In a 200 by 100 box, (400, 50) gives t = 3 and lands on (200, 50).
        const qreal t = std::max(std::abs(dx) / (w / 2), std::abs(dy) / (h / 2));
        point = QPointF(w / 2 + dx / t, h / 2 + dy / t);
    }

    // The smaller ratio fits the whole artboard: 100 by 100 in that box has scale 1 and side
    // margins of 50.
    const qreal scale = std::min(w / aw, h / ah);
    const qreal x = (point.x() - (w - aw * scale) / 2) / scale;
    const qreal y = (point.y() - (h - ah * scale) / 2) / scale;
    return QPointF(std::clamp(x, input.artboard.left(), input.artboard.right()),
                   std::clamp(y, input.artboard.top(), input.artboard.bottom()));
}

QVariant MascotGeometry::eyeTarget(bool loaded, qreal width, qreal height, QPointF pointer, QRectF artboard) const
{
    const std::optional<QPointF> target = shell::eyeTarget({loaded, QSizeF(width, height), pointer, artboard});
    return target ? QVariant(*target) : QVariant();
}

}  // namespace dorvo::shell

#include "dorvo/shell/login/moc_eye_tracking.cpp"
