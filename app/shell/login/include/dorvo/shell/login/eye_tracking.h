#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace dorvo::shell {

/// What the mascot's eye tracking knows at one pointer movement.
struct EyeTrackingInput {
    /// Whether the mascot's drawing is ready.
    bool loaded = false;
    /// The size of the mascot's box on screen.
    QSizeF box;
    /// The pointer in the box's own coordinates, when a position was given.
    std::optional<QPointF> pointer;
    /// The artboard's bounds (minX, minY)–(maxX, maxY) in its own units.
    QRectF artboard;
};

/// The artboard point the eyes look at: a pointer outside the box is first moved onto the box's
/// border along the line from its centre, then mapped through the "contain" fit of the artboard
/// into the box and clamped to the artboard. None while the drawing is not ready, the box has no
/// size or no position was given: the eyes then stay as they are.
std::optional<QPointF> eyeTarget(const EyeTrackingInput &input);

/// The eye-tracking geometry for the mascot's view.
class MascotGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// eyeTarget() for QML: the artboard point, or undefined when the eyes stay as they are.
    Q_INVOKABLE QVariant eyeTarget(bool loaded, qreal width, qreal height, QPointF pointer, QRectF artboard) const;
};

}  // namespace dorvo::shell
