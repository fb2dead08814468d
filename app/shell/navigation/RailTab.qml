import QtQuick
import Dorvo.UiKit

// One section of the rail: a 32-px tile, tinted while its section is shown, with its name in a
// tooltip to the right on hover.
Rectangle {
    id: tile

    /// True while its section is shown.
    property bool selected: false
    property int iconCode: 0
    property int selectedIconCode: 0
    /// The section's tooltip (or its label).
    property string tooltip: ""
    /// True while the pointer is over the tile.
    readonly property bool hovered: hover.hovered

    signal tapped()

    width: 32
    height: 32
    radius: 6
    color: tile.selected ? Theme.colors.primaryTint : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: tile.tooltip

    Icon {
        anchors.centerIn: parent
        code: tile.selected ? tile.selectedIconCode : tile.iconCode
        size: 24
        color: tile.selected ? Theme.colors.primary : Theme.colors.textPrimary
    }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: tile.tapped() }

    KitToolTip {
        text: tile.tooltip
        visible: hover.hovered && tile.tooltip !== ""
        x: tile.width + 8
        y: (tile.height - height) / 2
    }
}
