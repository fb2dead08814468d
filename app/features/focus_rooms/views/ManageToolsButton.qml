import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell

// The entry across its host's width that leads to the tools page; highlighted while that page is
// shown. Where it leads is the host's choice (the knowledge base and the chat each have their own).
Rectangle {
    id: entry

    /// True while the tools page is the current page.
    property bool selected: false
    /// The texts of the current language.
    property AppTexts texts: null
    /// The label shown.
    readonly property string label: texts ? texts.manageTools : ""

    /// The entry was pressed.
    signal tapped()

    implicitWidth: content.implicitWidth + 16
    implicitHeight: Math.max(36, content.implicitHeight + 12)
    radius: 8
    color: entry.selected ? Theme.colors.primaryTint
           : area.containsMouse ? Theme.colors.surfaceSubtle : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: entry.label

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        Icon {
            Layout.alignment: Qt.AlignVCenter
            code: 0xEB40
            size: 24
            color: entry.selected ? Theme.colors.primary : Theme.colors.textPrimary
        }
        AppText {
            objectName: "manageToolsLabel"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: entry.label
            textStyle: Theme.text.body14Medium
            color: entry.selected ? Theme.colors.primary : Theme.colors.textPrimary
            maximumLineCount: 1
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.tapped()
    }
}
