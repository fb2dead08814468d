import QtQuick
import Dorvo.UiKit.Base

// A checkbox drawn from the checked and unchecked glyphs; a tap reports the negated value.
Item {
    id: root
    /// Checked or not.
    property bool value: false
    /// Called with the new value; without it the box does not react.
    property var changed: null
    /// Glyph size.
    property real size: 24
    /// Colour of the checked glyph (default the scheme's primary).
    property color color: Theme.colors.primary

    implicitWidth: size + 12
    implicitHeight: size + 12
    Icon {
        anchors.centerIn: parent
        code: root.value ? 0xF76D : 0xEB2C
        size: root.size
        color: root.value ? root.color : (root.changed ? Theme.colors.unselectedControl : root.color)
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.changed !== null
        cursorShape: Qt.PointingHandCursor
        onClicked: root.changed(!root.value)
    }
}
