#include "dashed_border.h"

#include <QPainter>
#include <QPen>

namespace dorvo::ui_kit {

QPainterPath dashedBorderPath(double w, double h)
{
    const double r = 16;
    QPainterPath path;
    path.moveTo(r, 0);
    path.lineTo(w - r, 0);
    path.quadTo(w, 0, w, r);
    path.lineTo(w, h - r);
    path.quadTo(w, h, w - r, h);
    path.lineTo(r, h);
    path.quadTo(0, h, 0, h - r);
    path.lineTo(0, r);
    path.quadTo(0, 0, r, 0);
    return path;
}

DashedBorder::DashedBorder(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void DashedBorder::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void DashedBorder::paint(QPainter *painter)
{
    constexpr double kStroke = 2;
    QPen pen(m_color, kStroke, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
    // The pattern is in units of the stroke width: 8 drawn, 10 skipped, along the whole contour.
    pen.setDashPattern({8 / kStroke, 10 / kStroke});
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Inset by half the stroke so the frame is not clipped at the item's edges.
    painter->translate(kStroke / 2, kStroke / 2);
    painter->drawPath(dashedBorderPath(width() - kStroke, height() - kStroke));
}

}  // namespace dorvo::ui_kit

#include "dorvo/ui_kit/moc_dashed_border.cpp"
