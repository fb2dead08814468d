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
    /// Space left and right of the content (0 lines the checkbox up with fields above it).
    property real horizontalPadding: 20
    /// Space above and below the content.
    property real verticalPadding: 8

    color: backgroundColor
    implicitHeight: content.implicitHeight + 2 * verticalPadding
    implicitWidth: content.implicitWidth + 2 * horizontalPadding

    RowLayout {
        id: content
        anchors {
            fill: parent
            leftMargin: row.horizontalPadding
            rightMargin: row.horizontalPadding
            topMargin: row.verticalPadding
            bottomMargin: row.verticalPadding
        }
        spacing: 8
        // Centred like the avatar and the texts, 2 px lower; the checkbox's touch ring (6 px
        // around the glyph) overhangs its cell so that the glyph itself starts at the padding.
        RoundCheckbox {
            Layout.alignment: Qt.AlignVCenter
            Layout.leftMargin: -6
            Layout.rightMargin: -6
            Layout.topMargin: 2 - 6
            Layout.bottomMargin: -6
            value: row.checked
            size: row.checkboxSize
            color: row.changed ? Theme.colors.primary : Theme.colors.textDisabled
            changed: row.changed
        }
        Loader { Layout.alignment: Qt.AlignVCenter; active: row.avatar !== null; visible: active; sourceComponent: row.avatar }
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
