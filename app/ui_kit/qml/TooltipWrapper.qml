import QtQuick
import Dorvo.UiKit.Base

// Shows a tooltip over its child on hover, and at once on a tap.
Item {
    id: root
    /// The tooltip text.
    property string text
    default property alias content: holder.data
    property bool tapped: false

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    Item { id: holder; anchors.fill: parent }
    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: { root.tapped = true; hideTimer.restart() } }
    Timer { id: hideTimer; interval: 3000; onTriggered: root.tapped = false }
    KitToolTip { text: root.text; visible: hover.hovered || root.tapped }
}
