import QtQuick
import QtQuick.Shapes
import Dorvo.UiKit.Base

// A circular progress indicator drawn in the current foreground colour.
Item {
    id: root
    /// Colour of the arc.
    property color color: Theme.colors.textPrimary
    /// Width of the arc's stroke.
    property real strokeWidth: 3
    /// Whether it turns.
    property bool running: visible

    implicitWidth: 16
    implicitHeight: 16

    Shape {
        id: shape
        anchors.fill: parent
        // Multisampled only where the scene graph draws shapes without antialiasing (the GPU
        // backends), and only while shown: the software renderer antialiases them itself, and a
        // layer would hold an image of the arc, plus a turned copy of it every frame.
        layer.enabled: root.visible && GraphicsInfo.api !== GraphicsInfo.Software
        layer.samples: 4
        ShapePath {
            strokeColor: root.color
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.width / 2
                centerY: root.height / 2
                radiusX: Math.max(0, root.width / 2 - root.strokeWidth / 2)
                radiusY: radiusX
                startAngle: -90
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.running
        }
    }
}
