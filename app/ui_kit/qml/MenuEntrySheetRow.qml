import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit.Base

// A menu entry drawn as a row of the "Actions" sheet page.
Item {
    id: row
    /// The e.
    property var entry: ({ kind: "" })
    // The entry, or an empty one while the menu is torn down.
    readonly property var e: entry ?? ({ kind: "" })
    /// Another entry of the menu has an icon: an entry without one keeps the icon's column empty
    /// so that all labels start at one x.
    property bool iconColumn: false
    readonly property bool pickable: (e.kind === "button" || e.kind === "selectable" || e.kind === "sheetPage") && !(e.disabled ?? false)
    readonly property color labelColor: (e.disabled ?? false) ? Theme.colors.textDisabled
                                      : e.kind === "sheetPage" && e.destructive ? Theme.colors.danger
                                      : e.kind === "selectable" && e.selected ? Theme.colors.primary
                                      : Theme.colors.textPrimary

    implicitHeight: e.kind === "divider" ? 17 : e.kind === "header" ? headerRow.implicitHeight + 16 : 48
    implicitWidth: 300

    AsyncActionBuilder { id: runner; action: row.e.tap ?? null }

    Rectangle {
        anchors.fill: parent
        visible: row.pickable
        color: Theme.colors.surfaceMuted
        opacity: mouse.containsMouse ? 1 : 0
    }
    Rectangle {
        visible: row.e.kind === "divider"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 1
        color: Theme.colors.outline
    }
    RowLayout {
        visible: row.e.kind !== "divider" && row.e.kind !== "header"
        anchors { fill: parent; leftMargin: 20; rightMargin: 20 }
        spacing: 16
        Item {
            visible: row.e.kind === "avatar" || (row.e.icon ?? 0) !== 0 || runner.busy
                     || (row.iconColumn && (row.e.kind === "button" || row.e.kind === "sheetPage" || row.e.kind === "selectable"))
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            Icon { anchors.fill: parent; visible: !runner.busy && row.e.kind !== "avatar" && (row.e.icon ?? 0) !== 0; code: row.e.icon ?? 0; size: 24; color: row.labelColor }
            InitialsAvatar { anchors.centerIn: parent; visible: row.e.kind === "avatar"; name: row.e.avatarName ?? ""; group: row.e.group ?? false }
            Spinner { anchors.fill: parent; visible: runner.busy; running: runner.busy; color: Theme.colors.textPrimary }
        }
        AppText {
            Layout.fillWidth: true
            text: row.e.label ?? row.e.title ?? ""
            textStyle: Theme.text.body14Medium
            color: row.labelColor
        }
        AppText {
            visible: row.e.kind === "sheetPage" && (row.e.trailingValue ?? "") !== ""
            Layout.maximumWidth: (row.e.trailingMaxWidth ?? 0) > 0 ? row.e.trailingMaxWidth : Infinity
            text: row.e.trailingValue ?? ""
            textStyle: Theme.text.body14Medium
            color: Theme.colors.textSecondary
            maximumLineCount: 2
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignRight
        }
        Icon {
            visible: row.e.kind === "selectable" && row.e.selected
            code: 0xEA5E
            size: 20
            color: Theme.colors.primary
        }
        Icon {
            visible: row.e.kind === "button" && (row.e.trailingIcon ?? 0) !== 0
            code: row.e.trailingIcon ?? 0
            size: 24
        }
    }
    RowLayout {
        id: headerRow
        visible: row.e.kind === "header"
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 16; rightMargin: 16 }
        spacing: 12
        AppText { Layout.fillWidth: true; text: row.e.subtitle ?? ""; textStyle: Theme.text.body14; wrapMode: Text.Wrap }
        Loader { active: row.e.kind === "header" && row.e.trailing !== null; sourceComponent: row.e.trailing ?? null }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: row.pickable && !runner.busy
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            if (row.e.kind === "button") {
                runner.run()
            } else if (e.kind === "selectable") {
                if (e.tap)
                    e.tap()
                Modals.closeTopModal(row)
            } else if (e.kind === "sheetPage") {
                Modals.showActionSheet(row, e.page)
            }
        }
    }
}
