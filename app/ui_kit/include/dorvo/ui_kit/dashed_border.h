#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace dorvo::ui_kit {

/// The rounded outline (radius 16) the dashed frame walks, starting at (16, 0) clockwise.
QPainterPath dashedBorderPath(double width, double height);

/// The dashed, rounded frame of drop zones: dash 8, gap 10, stroke 2 with round ends.
class DashedBorder : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    /// Colour of the dashes.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    /// Creates a transparent frame.
    explicit DashedBorder(QQuickItem *parent = nullptr);
    QColor color() const { return m_color; }
    /// Sets the colour; only a different colour repaints.
    void setColor(const QColor &color);
    void paint(QPainter *painter) override;

signals:
    void colorChanged();

private:
    QColor m_color = Qt::gray;
};

}  // namespace dorvo::ui_kit
