import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit

// An entry of the settings menu: leading icon, one-line title, optional trailing icon. A
// destructive entry shows its icon and title in the danger colour.
Item {
    id: tile
    /// Code point of the leading icon.
    property int icon: 0
    property string title
    /// Code point of the trailing icon; none when 0.
    property int trailingIcon: 0
    /// Runs on a tap.
    property var tap: null
    property bool selected: false
    property bool destructive: false
    readonly property color foreground: destructive ? Theme.colors.danger : Theme.colors.textPrimary

    implicitHeight: 40 + 2
    implicitWidth: row.implicitWidth + 16

    Rectangle {
        id: background
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 40
        radius: 8
        color: tile.selected || mouse.containsMouse ? Theme.colors.surfaceSubtle : "transparent"
    }
    RowLayout {
        id: row
        anchors { fill: background; leftMargin: 8; rightMargin: 8 }
        spacing: 8
        Icon {
            code: tile.icon
            size: 24
            color: tile.foreground
        }
        AppText {
            objectName: "menuTileTitle"
            Layout.fillWidth: true
            text: tile.title
            textStyle: Theme.text.body14Medium
            color: tile.foreground
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Icon {
            visible: tile.trailingIcon !== 0
            code: tile.trailingIcon
            size: 24
            color: Theme.colors.textSecondary
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: background
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (tile.tap) tile.tap()
    }
}
