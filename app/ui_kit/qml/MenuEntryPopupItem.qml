import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit

// A menu entry drawn as an item of the popup menu (32 high, 16 padding at the sides).
Item {
    id: root
    /// The e.
    property var entry: ({ kind: "" })
    // The entry, or an empty one while the menu is torn down.
    readonly property var e: entry ?? ({ kind: "" })
    /// Another entry of the menu has an icon: an entry without one keeps the icon's column empty
    /// so that all labels start at one x.
    property bool iconColumn: false
    /// Picks the entry (the popup closes, then the entry acts).
    signal picked()

    readonly property bool pickable: e.kind !== "header" && e.kind !== "divider" && !(e.disabled ?? false)
    readonly property color labelColor: (e.disabled ?? false) ? Theme.colors.textDisabled
                                      : e.kind === "sheetPage" && e.destructive ? Theme.colors.danger
                                      : e.kind === "selectable" && e.selected ? Theme.colors.primary
                                      : Theme.colors.textPrimary

    implicitHeight: e.kind === "divider" ? 16
                  : e.kind === "header" ? headerColumn.implicitHeight + 12
                  : e.kind === "avatar" && e.subtitle !== "" ? Math.max(32, content.implicitHeight + 16) : 32
    implicitWidth: (e.kind === "header" ? headerColumn.implicitWidth : content.implicitWidth) + 32

    Rectangle {
        anchors.fill: parent
        visible: root.pickable
        color: Theme.colors.surfaceMuted
        opacity: mouse.containsMouse ? 1 : 0
    }
    Rectangle {
        visible: e.kind === "divider"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 1
        color: Theme.colors.outline
    }
    RowLayout {
        id: content
        visible: root.e.kind !== "header" && root.e.kind !== "divider"
        anchors { fill: parent; leftMargin: 16; rightMargin: 16 }
        spacing: 8
        Item {
            readonly property bool hasIcon: (e.kind === "button" || e.kind === "sheetPage") && (e.icon ?? 0) !== 0
            visible: hasIcon || (root.iconColumn && (e.kind === "button" || e.kind === "sheetPage" || e.kind === "selectable"))
            implicitWidth: 16
            implicitHeight: 16
            Icon {
                anchors.fill: parent
                visible: parent.hasIcon
                code: e.icon ?? 0
                size: 16
                color: root.labelColor
            }
        }
        InitialsAvatar {
            visible: e.kind === "avatar"
            name: e.avatarName ?? ""
            group: e.group ?? false
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            AppText {
                Layout.fillWidth: true
                text: e.label ?? e.title ?? ""
                textStyle: Theme.text.body14Medium
                color: root.labelColor
                maximumLineCount: 2
                wrapMode: Text.Wrap
            }
            AppText {
                visible: e.kind === "avatar" && e.subtitle !== ""
                Layout.fillWidth: true
                text: e.subtitle ?? ""
                textStyle: Theme.text.caption12
                color: Theme.colors.textSecondary
            }
        }
        Item {
            visible: e.kind === "selectable"
            Layout.preferredWidth: 24 + 20
            Layout.preferredHeight: 20
            Icon {
                anchors.right: parent.right
                visible: e.selected ?? false
                code: 0xEA5E
                size: 20
                color: Theme.colors.primary
            }
        }
        Icon {
            visible: (e.trailingIcon ?? 0) !== 0
            code: e.trailingIcon ?? 0
            size: 16
        }
    }
    ColumnLayout {
        id: headerColumn
        visible: e.kind === "header"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
        spacing: 2
        AppText { Layout.fillWidth: true; text: e.title ?? ""; textStyle: Theme.text.body14Strong; elide: Text.ElideNone; clip: true }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppText { Layout.fillWidth: true; text: e.subtitle ?? ""; textStyle: Theme.text.caption12 }
            Loader { active: e.kind === "header" && e.trailing !== null; sourceComponent: e.trailing ?? null }
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: root.pickable
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.picked()
    }
}
