import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Knowledge.Picker

// One node of the picker's tree and, while it is expanded, its children page by page.
ColumnLayout {
    id: nodeView

    /// The node: {id, label, depth, expandable, disabled, notFullyIndexed, kind, isPrivate}.
    property var node: ({})
    /// The picker (ResourcePickerDialog) this node belongs to.
    property var picker: null
    /// True when an ancestor is disabled: a disabled folder disables its whole subtree.
    property bool parentDisabled: false
    /// True while the children are shown.
    property bool expanded: false
    /// True when this row cannot be picked.
    readonly property bool disabled: (node.disabled ?? false) || parentDisabled
                                     || (picker ? picker.isDisabledId(node.id) : false)
    readonly property var page: pageHandle.notifier

    spacing: 0

    ResourceExplorerPageHandle {
        id: pageHandle
        parentId: nodeView.expanded && nodeView.node.expandable ? nodeView.node.id : ""
        scope: nodeView.picker ? nodeView.picker.scope : "all"
    }

    ResourceTreeRow {
        objectName: "treeRow_" + nodeView.node.id
        Layout.fillWidth: true
        node: nodeView.node
        indent: PickerRules.rowIndent(nodeView.node.depth ?? 0, nodeView.picker ? nodeView.picker.width : NaN)
        expanded: nodeView.expanded
        disabled: nodeView.disabled
        selected: nodeView.picker !== null && nodeView.picker.selection === nodeView.node.id
        warnNotIndexed: nodeView.picker !== null && nodeView.picker.warnNotIndexed
        warningText: nodeView.picker && nodeView.picker.texts ? nodeView.picker.texts.sourceNotIndexedWarning : ""
        onTapped: if (nodeView.picker) nodeView.picker.tapNode(nodeView)
        onToggled: nodeView.expanded = !nodeView.expanded
    }

    // Two skeleton rows while the first page loads.
    // Repeaters sit in a Column, not directly in the layout: on Qt 6.4 a layout can read a
    // delegate its Repeater has just destroyed, when the model changes while it lays out.
    Column {
        Layout.fillWidth: true
        visible: skeletons.count > 0
        // qmllint disable unqualified
        Repeater {
            id: skeletons
            model: nodeView.expanded && nodeView.page && nodeView.page.loading && !nodeView.page.hasValue ? 2 : 0
            delegate: Item {
                width: parent ? parent.width : 0
                implicitHeight: 32
                Shimmer {
                    anchors.fill: parent
                    anchors.leftMargin: 16 + 14 * ((nodeView.node.depth ?? 0) + 1)
                    anchors.rightMargin: 16
                    anchors.topMargin: 4
                    anchors.bottomMargin: 4
                }
            }
        }
        // qmllint enable unqualified
    }

    // Created only on a failure: the view reports any error it is given.
    Loader {
        Layout.fillWidth: true
        active: nodeView.expanded && nodeView.page !== null && nodeView.page.hasError && !nodeView.page.loading
        visible: active
        // qmllint disable unqualified
        sourceComponent: LoadErrorView {
            error: nodeView.page ? nodeView.page.errorMessage : ""
            retryAction: () => nodeView.page.invalidate()
        }
        // qmllint enable unqualified
    }

    Column {
        Layout.fillWidth: true
        visible: childNodes.count > 0
        Repeater {
            id: childNodes
            model: nodeView.expanded && nodeView.page && nodeView.page.hasValue ? nodeView.page.items : []
            delegate: Loader {
                id: child
                required property var modelData
                width: parent ? parent.width : 0
                source: Qt.resolvedUrl("ResourceTreeNodeView.qml")
                onLoaded: {
                    child.item.picker = Qt.binding(() => nodeView.picker)
                    child.item.parentDisabled = Qt.binding(() => nodeView.disabled)
                    child.item.node = Qt.binding(() => ({
                        id: child.modelData.id,
                        label: child.modelData.name,
                        depth: (nodeView.node.depth ?? 0) + 1,
                        expandable: child.modelData.isFolder,
                        disabled: false,
                        notFullyIndexed: child.modelData.notFullyIndexed,
                        kind: child.modelData.isFolder ? "folder" : "file",
                        isPrivate: false
                    }))
                }
            }
        }
    }

    // "Show more" below a page that is not the last, "Loading" while the next one comes.
    Item {
        objectName: "showMore_" + nodeView.node.id
        visible: nodeView.expanded && nodeView.page !== null && nodeView.page.hasValue && !nodeView.page.hasReachedMax
        Layout.fillWidth: true
        implicitHeight: visible ? 32 : 0
        Row {
            x: 16 + Math.min(Math.max(0, 14 * ((nodeView.node.depth ?? 0) + 1)), 0.4 * Math.max(0, nodeView.width))
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Spinner {
                visible: nodeView.page !== null && nodeView.page.isLoadingMore
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: !nodeView.picker || !nodeView.picker.texts ? ""
                      : nodeView.page && nodeView.page.isLoadingMore ? nodeView.picker.texts.pickerLoadingMore
                      : nodeView.picker.texts.pickerShowMore
                textStyle: Theme.text.body14Medium
                color: Theme.colors.primary
                maximumLineCount: 1
            }
        }
        MouseArea {
            anchors.fill: parent
            enabled: nodeView.page !== null && !nodeView.page.isLoadingMore
            cursorShape: Qt.PointingHandCursor
            onClicked: nodeView.page.requestMore()
        }
    }
}
