import QtQuick
import QtQuick.Templates as T
import Dorvo.UiKit

// A source's number as a small chip: a 24 px circle, or with an icon a 24 px high stadium.
T.AbstractButton {
    id: root

    /// The citation number shown.
    property int citationIndex: 0
    /// Code point of the icon beside the number; 0 for none.
    property int iconCode: 0
    /// What a tap does; a chip without one only shows its number.
    property var onTap: null
    /// Text and icon colour (the text colour while hovered or focused).
    readonly property color foreground: hovered || visualFocus ? Theme.colors.textPrimary : Theme.colors.textSecondary

    hoverEnabled: true
    focusPolicy: onTap ? Qt.StrongFocus : Qt.NoFocus
    implicitHeight: 24
    implicitWidth: iconCode !== 0 ? row.implicitWidth + 12 : 24
    padding: 0

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 2
            Icon {
                visible: root.iconCode !== 0
                anchors.verticalCenter: parent.verticalCenter
                code: root.iconCode
                size: 16
                color: root.foreground
                Behavior on color { ColorAnimation { duration: 250 } }
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: root.citationIndex
                textStyle: Theme.text.caption12Strong
                color: root.foreground
                elide: Text.ElideNone
                Behavior on color { ColorAnimation { duration: 250 } }
            }
        }
    }
    background: Rectangle {
        radius: height / 2
        color: Theme.withOpacity(Theme.colors.textPrimary, 0.10)
    }
    onClicked: if (root.onTap) root.onTap()
}
