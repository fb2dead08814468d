import QtQuick
import QtQuick.Templates as T

// The kit's progress bar: a 6 px dark strip on a light track. Without a known progress four
// blocks run in from the left, rest in the middle, and leave to the right, every four seconds.
T.ProgressBar {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding)

    contentItem: Item {
        id: strip
        objectName: "progressStrip"
        readonly property bool running: control.visible && control.indeterminate
        readonly property real barHeight: 6
        // The running blocks' clock in milliseconds, 0 to 4000.
        property real time: 0

        // Where the running block `index` is at `time` in a strip `span` wide: the blocks come
        // in at the pace of one strip width per second (slowing down into their resting row),
        // rest, then leave one after another, one block gap apart.
        function blockX(index, time, span) {
            const blockWidth = 16
            const restGap = 4
            const movingGap = 48
            const blocks = 4
            const start = i => (i + 1) * -blockWidth - i * movingGap
            const rowWidth = blocks * (blockWidth + restGap) - restGap
            const rest = span / 2 + rowWidth / 2 - (index + 1) * blockWidth - index * restGap
            const end = span - start(blocks - 1 - index) - blockWidth
            if (time < 1600) {
                const t = time / 1600
                return Math.min(start(index) + span * t * t * 1.6, rest)
            }
            if (time < 2400 || span <= 0)
                return rest
            const kickoff = Math.floor(movingGap / span * 1000)
            const sinceThird = (time - 2400) / 1000
            // Each later block stays until the ones before it have left their gap.
            if (Math.floor((time - 2400) / Math.max(kickoff, 1)) < index)
                return rest
            return Math.min(rest + span * (sinceThird - kickoff / 1000 * index), end)
        }

        implicitWidth: 116
        implicitHeight: barHeight
        scale: control.mirrored ? -1 : 1
        clip: running

        NumberAnimation {
            target: strip
            property: "time"
            running: strip.running
            from: 0
            to: 4000
            duration: 4000
            loops: Animation.Infinite
        }

        Rectangle {
            objectName: "progressFill"
            visible: !strip.running
            y: (strip.height - height) / 2
            width: control.position * strip.width
            height: strip.barHeight
            color: "#353637"
        }
        // qmllint disable unqualified
        Repeater {
            model: strip.running ? 4 : 0
            Rectangle {
                required property int index
                x: strip.blockX(index, strip.time, strip.width)
                y: (strip.height - height) / 2
                width: 16
                height: strip.barHeight
                color: "#353637"
            }
        }
        // qmllint enable unqualified
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 6
        y: (control.height - height) / 2
        height: 6
        color: "#e4e4e4"
    }
}
