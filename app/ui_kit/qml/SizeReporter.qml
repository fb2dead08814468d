import QtQuick

// Reports the size of its child once per change, after the frame in which it changed; (0, 0)
// when the child goes away.
Item {
    id: root
    default property alias content: holder.data
    property size lastReported: Qt.size(-1, -1)
    /// Emitted with the new size.
    signal sizeReported(size size)

    readonly property Item child: holder.children.length > 0 ? holder.children[0] : null
    readonly property size childSize: child ? Qt.size(child.width, child.height) : Qt.size(0, 0)
    implicitWidth: childSize.width
    implicitHeight: childSize.height

    Item { id: holder; anchors.fill: parent }
    onChildSizeChanged: report.restart()
    Component.onCompleted: report.restart()
    Timer {
        id: report
        interval: 0
        onTriggered: {
            if (root.childSize === root.lastReported)
                return
            root.lastReported = root.childSize
            root.sizeReported(root.childSize)
        }
    }
}
