import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit.Base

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
        visible: root.e.kind === "divider"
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
            readonly property bool hasIcon: (root.e.kind === "button" || root.e.kind === "sheetPage") && (root.e.icon ?? 0) !== 0
            visible: hasIcon || (root.iconColumn && (root.e.kind === "button" || root.e.kind === "sheetPage" || root.e.kind === "selectable"))
            implicitWidth: 16
            implicitHeight: 16
            Icon {
                anchors.fill: parent
                visible: parent.hasIcon
                code: root.e.icon ?? 0
                size: 16
                color: root.labelColor
            }
        }
        InitialsAvatar {
            visible: root.e.kind === "avatar"
            name: root.e.avatarName ?? ""
            group: root.e.group ?? false
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            AppText {
                Layout.fillWidth: true
                text: root.e.label ?? root.e.title ?? ""
                textStyle: Theme.text.body14Medium
                color: root.labelColor
                maximumLineCount: 2
                wrapMode: Text.Wrap
            }
            AppText {
                visible: root.e.kind === "avatar" && root.e.subtitle !== ""
                Layout.fillWidth: true
                text: root.e.subtitle ?? ""
                textStyle: Theme.text.caption12
                color: Theme.colors.textSecondary
            }
        }
        Item {
            visible: root.e.kind === "selectable"
            Layout.preferredWidth: 24 + 20
            Layout.preferredHeight: 20
            Icon {
                anchors.right: parent.right
                visible: root.e.selected ?? false
                code: 0xEA5E
                size: 20
                color: Theme.colors.primary
            }
        }
        Icon {
            visible: (root.e.trailingIcon ?? 0) !== 0
            code: root.e.trailingIcon ?? 0
            size: 16
        }
    }
    ColumnLayout {
        id: headerColumn
        visible: root.e.kind === "header"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
        spacing: 2
        AppText { Layout.fillWidth: true; text: root.e.title ?? ""; textStyle: Theme.text.body14Strong; elide: Text.ElideNone; clip: true }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppText { Layout.fillWidth: true; text: root.e.subtitle ?? ""; textStyle: Theme.text.caption12 }
            Loader { active: root.e.kind === "header" && root.e.trailing !== null; sourceComponent: root.e.trailing ?? null }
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
