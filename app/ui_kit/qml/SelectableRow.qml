import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit.Base

// A row with a round checkbox, optional avatar, title and subtitle; the whole row toggles.
Rectangle {
    id: row
    /// Title text.
    property string title
    /// Subtitle text; none when empty.
    property string subtitle
    /// Checked or not.
    property bool checked: false
    /// Called with the new value; without it the row is disabled.
    property var changed: null
    /// Size of the checkbox glyph.
    property real checkboxSize: 20
    /// Avatar shown before the texts.
    property Component avatar: null
    /// Background colour.
    property color backgroundColor: "transparent"

    color: backgroundColor
    implicitHeight: content.implicitHeight + 16
    implicitWidth: content.implicitWidth + 40

    RowLayout {
        id: content
        anchors { fill: parent; leftMargin: 20; rightMargin: 20; topMargin: 8; bottomMargin: 8 }
        spacing: 8
        RoundCheckbox {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2 - 6
            value: row.checked
            size: row.checkboxSize
            color: row.changed ? Theme.colors.primary : Theme.colors.textDisabled
            changed: row.changed
        }
        Loader { active: row.avatar !== null; visible: active; sourceComponent: row.avatar }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            AppText { Layout.fillWidth: true; Layout.topMargin: 2; text: row.title; textStyle: Theme.text.body14Strong }
            AppText {
                visible: row.subtitle !== ""
                Layout.fillWidth: true
                text: row.subtitle
                textStyle: Theme.text.caption12Medium
                color: Theme.colors.textSecondary
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        z: -1
        enabled: row.changed !== null
        onClicked: row.changed(!row.checked)
    }
}
