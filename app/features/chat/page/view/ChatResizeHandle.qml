import QtQuick
import Dorvo.UiKit

// The drag strip beside the chat column: the whole slot takes the pointer; the line at the edge
// that faces the column and its grip light up while the pointer is over it.
Item {
    id: handle

    /// True for the slot left of the column.
    property bool isLeft: true
    /// True while the pointer is over the slot.
    readonly property bool hovered: area.containsMouse || area.pressed
    readonly property color highlight: Theme.colors.primary

    /// One horizontal drag step: the pointer's movement in logical pixels.
    signal dragged(real delta)

    implicitWidth: 24

    MouseArea {
        id: area
        // The scene x of the last step: the slot moves as the column widens, so the pointer's
        // position inside it does not tell how far it went.
        property real lastSceneX: 0
        objectName: "resizeArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.SizeHorCursor
        preventStealing: true
        onPressed: mouse => area.lastSceneX = area.mapToItem(null, mouse.x, 0).x
        onPositionChanged: mouse => {
            if (!area.pressed)
                return
            const sceneX = area.mapToItem(null, mouse.x, 0).x
            const delta = sceneX - area.lastSceneX
            area.lastSceneX = sceneX
            if (delta !== 0)
                handle.dragged(delta)
        }
    }

    Rectangle {
        id: line
        objectName: "resizeLine"
        width: 2
        anchors { top: parent.top; bottom: parent.bottom }
        x: handle.isLeft ? handle.width - width : 0
        color: handle.hovered ? handle.highlight : "transparent"
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.InOutQuad } }
    }

    Rectangle {
        objectName: "resizeGrip"
        width: 4
        height: 40
        radius: 2
        anchors.verticalCenter: parent.verticalCenter
        x: handle.isLeft ? handle.width - width - 1 : -1
        color: handle.highlight
        opacity: handle.hovered ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
