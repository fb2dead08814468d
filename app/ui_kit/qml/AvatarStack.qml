import QtQuick
import Dorvo.UiKit.Base

// Overlapping initials of the first names followed by the names line ("A, B, +3"); "Empty" for none.
Row {
    id: root
    /// The names.
    property var names: []
    /// How many avatars overlap at most.
    property int maxAvatars: 3
    /// Width available to the names line.
    property real namesWidth: 160

    spacing: 8
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: -6
        visible: root.names.length > 0
        Repeater {
            model: root.names.slice(0, root.maxAvatars)
            InitialsAvatar {
                required property string modelData
                name: modelData
                border.width: 2
                border.color: Theme.colors.surface
            }
        }
    }
    MemberNamesLine {
        anchors.verticalCenter: parent.verticalCenter
        width: root.namesWidth
        names: root.names
    }
}
