import QtQuick

// Shows its content with a short reveal (fade in, rising 12 px, 400 ms, ease-out) when it first
// appears, and again when `revealKey` changes after an earlier reveal finished.
Item {
    id: root

    /// Equal for equal content; a different key replays the reveal once the last one finished.
    property int revealKey: 0
    /// The revealed content.
    default property alias content: holder.data
    /// True once the reveal finished (the content shows unchanged).
    property bool done: false
    /// How many reveals started, for views and tests.
    property int reveals: 0
    // The key seen last.
    property int lastKey: 0

    // The content is one item; its own size is the reveal's.
    implicitWidth: holder.children.length > 0 ? holder.children[0].implicitWidth : 0
    implicitHeight: holder.children.length > 0 ? holder.children[0].implicitHeight : 0

    Item {
        id: holder
        width: root.width
        height: root.height
        // The reveal's start; the animation moves both to their place and leaves them there.
        opacity: 0
        transform: Translate { id: shift; y: 12 }
    }

    ParallelAnimation {
        id: reveal
        NumberAnimation {
            target: holder; property: "opacity"; from: 0; to: 1; duration: 400
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }
        NumberAnimation {
            target: shift; property: "y"; from: 12; to: 0; duration: 400
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        }
        onFinished: root.done = true
    }

    function play() {
        reveals += 1
        reveal.restart()
    }

    onRevealKeyChanged: {
        if (revealKey === lastKey)
            return
        lastKey = revealKey
        // A key change while the reveal runs does not restart it.
        if (done) {
            done = false
            play()
        }
    }
    Component.onCompleted: {
        lastKey = revealKey
        play()
    }
}
