import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit

// A notice inside an opened card: an error (warning icon, error colours) or a neutral one
// (icon and text in the secondary text colour).
Rectangle {
    id: root

    /// The message.
    property string message
    /// Code point of the icon.
    property int iconCode: 0xEA06
    /// The error look.
    property bool errorStyle: true

    readonly property color tint: errorStyle ? Theme.colors.statusError : Theme.colors.textSecondary

    implicitHeight: row.implicitHeight + 16
    radius: 8
    color: errorStyle ? Theme.withOpacity(Theme.colors.statusError, 0.08) : Theme.colors.surfaceSubtle
    border.width: errorStyle ? 1 : 0
    border.color: Theme.withOpacity(Theme.colors.statusError, 0.30)

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 }
        spacing: 8
        Icon { Layout.alignment: Qt.AlignTop; code: root.iconCode; size: 16; color: root.tint }
        AppText {
            Layout.fillWidth: true
            text: root.message
            textStyle: Theme.text.caption12
            color: root.tint
            wrapMode: Text.Wrap
        }
    }
}
