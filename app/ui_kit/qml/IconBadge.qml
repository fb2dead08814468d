import QtQuick
import Dorvo.UiKit.Base

// A coloured 24 × 24 box (radius 4) with a white 16-px icon.
Rectangle {
    /// Code point of the icon.
    property int icon: 0xEAA4
    /// Box colour.
    property color badgeColor: Theme.colors.accentTeal
    /// Box size.
    property real boxSize: 24
    /// Icon size.
    property real iconSize: 16

    implicitWidth: boxSize
    implicitHeight: boxSize
    radius: 4
    color: badgeColor
    Icon {
        anchors.centerIn: parent
        code: parent.icon
        size: parent.iconSize
        color: "#FFFFFF"
    }
}
