import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit

// One mode row of the source menu: its leading part, the label, and a check mark while the
// conversation uses this mode.
Item {
    id: row

    /// The leading part (avatar or icon).
    property Component leading: null
    /// The label.
    property string label: ""
    /// True while the conversation uses this row's mode.
    property bool current: false

    /// The row was tapped.
    signal tapped()

    implicitHeight: content.implicitHeight + 16
    implicitWidth: content.implicitWidth + 32

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 6
        color: Theme.colors.textPrimary
        opacity: area.pressed ? 0.10 : area.containsMouse ? 0.05 : 0
    }
    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 6
        Loader { Layout.alignment: Qt.AlignVCenter; sourceComponent: row.leading }
        AppText {
            objectName: "modeLabel"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: row.label
            textStyle: Theme.text.body14Medium
            wrapMode: Text.Wrap
            maximumLineCount: 2
        }
        Icon {
            objectName: "modeCheck"
            Layout.alignment: Qt.AlignVCenter
            visible: row.current
            code: 0xEA5E
            size: 24
            color: Theme.colors.textSecondary
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.tapped()
    }
}
