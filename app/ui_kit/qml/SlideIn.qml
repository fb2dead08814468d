import QtQuick

// The slide-in presets of list items: `slideInX` (from x × width, cubic 0.42/0/0.58/1) and
// `slideInUp` (from 0.3 × height below, cubic 0/0/0.58/1), 250 ms, with a fade-in and an optional
// start delay (the lists use 25 ms × index).
Item {
    id: root
    /// Horizontal start offset in units of the item's width (slideInX); 0 for none.
    property real fromX: 0
    /// Slide up from 0.3 of the height (slideInUp).
    property bool fromBelow: true
    /// Start delay in ms.
    property int delay: 0
    default property alias content: holder.data
    property real progress: 0

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        width: root.width
        height: root.height
        opacity: root.progress
        transform: Translate {
            x: root.fromX * root.width * (1 - xCurve.progress)
            y: root.fromBelow ? 0.3 * root.height * (1 - upCurve.progress) : 0
        }
    }
    QtObject { id: xCurve; property real progress: 0 }
    QtObject { id: upCurve; property real progress: 0 }
    SequentialAnimation {
        running: true
        PauseAnimation { duration: root.delay }
        ParallelAnimation {
            NumberAnimation { target: root; property: "progress"; from: 0; to: 1; duration: 250 }
            NumberAnimation { target: xCurve; property: "progress"; from: 0; to: 1; duration: 250; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
            NumberAnimation { target: upCurve; property: "progress"; from: 0; to: 1; duration: 250; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
        }
    }
}
