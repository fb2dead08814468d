import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit

// One row of the picker's tree: indent, expand control, leading, label, the not-indexed warning
// and a check mark when selected.
Rectangle {
    id: row

    /// The node shown: {id, label, depth, expandable, disabled, notFullyIndexed, kind, isPrivate}.
    property var node: ({})
    /// Left indent of the row's content.
    property real indent: 0
    /// True while the node's children are shown.
    property bool expanded: false
    /// True when the node cannot be picked.
    property bool disabled: false
    /// True when the node is the picker's selection.
    property bool selected: false
    /// True when documents that are not fully indexed are marked.
    property bool warnNotIndexed: false
    /// The tooltip of the not-indexed mark.
    property string warningText: ""
    readonly property bool warned: warnNotIndexed && (node.notFullyIndexed ?? false)

    /// The row was tapped.
    signal tapped()
    /// The expand control was tapped.
    signal toggled()

    implicitHeight: Math.max(36, content.implicitHeight + 8)
    color: warned ? Qt.rgba(Theme.colors.statusWarning.r, Theme.colors.statusWarning.g, Theme.colors.statusWarning.b, 0.2)
                  : area.containsMouse && !disabled ? Theme.colors.surfaceSubtle : "transparent"

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.tapped()
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 8 + row.indent
        anchors.rightMargin: 12
        spacing: 4

        // The expand control works on disabled rows too.
        Item {
            objectName: "expand_" + (row.node.id ?? "")
            implicitWidth: 28
            implicitHeight: 28
            Icon {
                anchors.centerIn: parent
                visible: row.node.expandable ?? false
                code: row.expanded ? 0xEA5F : 0xEA61
                size: 18
                color: Theme.colors.textSecondary
            }
            MouseArea {
                anchors.fill: parent
                enabled: row.node.expandable ?? false
                onClicked: row.toggled()
            }
        }
        Item {
            implicitWidth: 24
            implicitHeight: 24
            opacity: row.disabled ? 0.6 : 1
            InitialsAvatar {
                anchors.centerIn: parent
                visible: row.node.kind === "space"
                name: row.node.label ?? ""
                group: !(row.node.isPrivate ?? false)
            }
            Icon {
                anchors.centerIn: parent
                visible: row.node.kind !== "space"
                code: row.node.kind === "folder" ? 0xEAAD : 0xEAA2
                size: 20
                color: Theme.colors.textSecondary
            }
        }
        AppText {
            Layout.fillWidth: true
            Layout.leftMargin: 4
            text: row.node.label ?? ""
            wrapMode: Text.Wrap
            maximumLineCount: 2
            textStyle: Theme.text.body14Medium
            color: row.disabled ? Theme.colors.textDisabled : Theme.colors.textPrimary
        }
        InfoTooltipButton {
            visible: row.warned
            padding: 0
            iconCode: 0xEA06
            iconSize: 16
            iconColor: Theme.colors.statusWarning
            richText: row.warningText
        }
        Icon {
            visible: row.selected
            code: 0xEA5E
            size: 20
            color: Theme.colors.primary
        }
    }
}
