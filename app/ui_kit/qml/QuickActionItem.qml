import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit.Base

// A quick action: a card on wide layouts, a compact tile on narrow ones (the caller chooses).
Rectangle {
    id: root
    /// Title text.
    property string title
    /// Subtitle text.
    property string subtitle
    /// Icon of the badge.
    property int badgeIcon: 0xEAA4
    /// Colour of the badge.
    property color badgeColor: Theme.colors.accentTeal
    /// Compact tile instead of the card.
    property bool compact: false
    /// Runs on tap.
    signal tapped()

    implicitWidth: compact ? 280 : 220
    implicitHeight: compact ? Math.max(56, tileRow.implicitHeight + 16) : 140
    radius: 16
    color: compact ? Theme.colors.surfaceMuted : Theme.colors.surfaceSubtle
    Behavior on color { ColorAnimation { duration: 200 } }

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: Theme.colors.textPrimary
        opacity: mouse.pressed ? 0.10 : mouse.containsMouse ? 0.05 : 0
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
    ColumnLayout {
        visible: !root.compact
        anchors.fill: parent
        anchors.margins: 20
        spacing: 0
        IconBadge { icon: root.badgeIcon; badgeColor: root.badgeColor }
        Item { Layout.fillHeight: true }
        AppText { Layout.fillWidth: true; text: root.title; textStyle: Theme.text.heading16 }
        AppText {
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: root.subtitle
            textStyle: Theme.text.body14Medium
            color: Theme.colors.textSecondary
        }
    }
    RowLayout {
        id: tileRow
        visible: root.compact
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 12
        IconBadge { icon: root.badgeIcon; badgeColor: root.badgeColor }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText { Layout.fillWidth: true; text: root.title; textStyle: Theme.text.body14Strong }
            AppText {
                Layout.fillWidth: true
                text: root.subtitle
                textStyle: Theme.text.caption12Medium
                color: Theme.colors.textSecondary
            }
        }
    }
}
