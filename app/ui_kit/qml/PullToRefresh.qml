import QtQuick
import Dorvo.UiKit.Base

// Pull to refresh for a vertical list on the desktop: dragging the list down past its top with
// the mouse, or scrolling towards the top with the touchpad while it is there, by more than
// `threshold` shows the indicator and runs `refreshAction`; the indicator turns until the action
// settles. Put the list inside and name it as `flickable`.
Item {
    id: root
    /// The list.
    property Flickable flickable: null
    /// Reloads; may return a QmlTask or a promise that resolves.
    property var refreshAction: null
    /// How far the list must be pulled, in pixels.
    property real threshold: 72
    /// The list's content.
    default property alias content: holder.data
    /// True while the action runs.
    readonly property bool refreshing: runner.busy
    /// How far the list is pulled now, in pixels.
    readonly property real pull: Math.max(dragPull, wheel.pull)
    readonly property real dragPull: flickable && flickable.dragging ? Math.max(0, -flickable.verticalOvershoot) : 0
    // The farthest pull of the running drag: the list springs back before the release is seen.
    property real _dragMax: 0

    /// Runs the refresh as a pull past the threshold does (nothing while one runs).
    function refresh() {
        runner.run()
    }

    AsyncActionRunner { id: runner; action: root.refreshAction }
    PullGesture {
        id: wheel
        target: root.flickable
        enabled: !runner.busy
        onReleased: pulled => { if (pulled >= root.threshold) root.refresh() }
    }
    Connections {
        target: root.flickable
        function onVerticalOvershootChanged() {
            if (root.flickable.dragging)
                root._dragMax = Math.max(root._dragMax, -root.flickable.verticalOvershoot)
        }
        function onDraggingChanged() {
            if (root.flickable.dragging)
                return
            const pulled = root._dragMax
            root._dragMax = 0
            if (pulled >= root.threshold)
                root.refresh()
        }
    }

    Item {
        id: holder
        anchors.fill: parent
        // A touchpad pull moves the content as a drag would.
        transform: Translate { y: wheel.pull > 0 ? Math.min(wheel.pull, root.threshold * 1.5) : 0 }
    }

    Rectangle {
        id: indicator
        objectName: "pullToRefreshIndicator"
        readonly property real progress: Math.min(1, root.pull / root.threshold)
        visible: root.refreshing || root.pull > 0
        width: 32
        height: 32
        radius: 16
        anchors.horizontalCenter: parent.horizontalCenter
        y: root.refreshing ? 12 : Math.min(root.pull, root.threshold * 1.5) / 2 - height / 2
        color: Theme.colors.surface
        border.color: Theme.colors.outline
        opacity: root.refreshing ? 1 : progress
        Spinner {
            anchors.centerIn: parent
            width: 18
            height: 18
            strokeWidth: 2
            running: root.refreshing
            visible: root.refreshing
        }
        Icon {
            anchors.centerIn: parent
            visible: !root.refreshing
            code: 0xEB13
            size: 18
            rotation: indicator.progress * 270
            color: indicator.progress >= 1 ? Theme.colors.primary : Theme.colors.textSecondary
        }
    }
}
