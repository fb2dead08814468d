import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Routing

// The entry that leads to the focus rooms page: "Manage focus rooms", or "Manage rooms" where the
// long label does not fit on one line; highlighted while that page is shown.
Rectangle {
    id: entry

    /// True while the focus rooms page is the current page.
    property bool selected: false
    /// The texts of the current language.
    property AppTexts texts: null
    /// Spans the width its host gives it (the label then fits itself to it); otherwise as wide as
    /// its content.
    property bool fillWidth: true
    /// True when a press goes to the focus rooms page (a host that goes elsewhere sets it false).
    property bool navigates: true
    readonly property string longLabel: texts ? texts.manageFocusRooms : ""
    /// The label shown.
    readonly property string label: !texts || !fillWidth || longMetrics.advanceWidth <= labelRoom + 0.5
                                    ? longLabel : texts.manageRooms
    // The width the label gets: the entry less its margins, the icon and the gap.
    readonly property real labelRoom: width - 16 - 24 - 8

    /// The entry was pressed.
    signal activated()

    implicitWidth: content.implicitWidth + 16
    implicitHeight: Math.max(36, content.implicitHeight + 12)
    radius: 8
    color: entry.selected ? Theme.colors.primaryTint
           : area.containsMouse ? Theme.colors.surfaceSubtle : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: entry.label

    AppNavigation { id: navigation }

    TextMetrics {
        id: longMetrics
        font: labelText.font
        text: entry.longLabel
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        Icon {
            Layout.alignment: Qt.AlignVCenter
            code: 0xEC38
            size: 24
            color: Theme.colors.textPrimary
        }
        AppText {
            id: labelText
            objectName: "manageFocusRoomsLabel"
            Layout.fillWidth: entry.fillWidth
            Layout.alignment: Qt.AlignVCenter
            text: entry.label
            textStyle: Theme.text.body14Medium
            maximumLineCount: 1
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            entry.activated()
            if (entry.navigates)
                navigation.goToFocusRooms()
        }
    }
}
