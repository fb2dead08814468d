import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Knowledge.Picker

// The panel with which the user points at one space, folder or document: the personal space and
// the teamspaces as a tree whose spaces and folders open into pages of 10 children. Every pick is
// reported at once through `selected`; the host decides what follows.
ColumnLayout {
    id: dialog

    /// The texts of the current language.
    property AppTexts texts: null
    /// What is listed and can be picked: "all", "onlyContainers" or "onlyFiles".
    property string scope: "all"
    /// The element selected when the picker opens, or empty.
    property string initialSelectedId: ""
    /// Ids that cannot be picked (with their subtrees).
    property var disabledIds: []
    /// The id shown as selected; a host may bind its own holder here.
    property string selection: initialSelectedId
    /// When true, teamspaces on which the user cannot edit are disabled.
    property bool requireEditPermission: false
    /// When true, documents that are not fully indexed are marked.
    property bool warnNotIndexed: false

    /// A row was picked: {id, label, depth, expandable, disabled, notFullyIndexed, kind, isPrivate}.
    signal selected(var node)

    /// Handles a tap on a node's row (the view of that node).
    function tapNode(view) {
        if (view.disabled)
            return
        if (dialog.scope === "onlyFiles" && view.node.expandable) {
            view.expanded = !view.expanded
            return
        }
        dialog.selection = view.node.id
        dialog.selected(view.node)
    }

    /// True when `id` is one of the disabled ids.
    function isDisabledId(id) {
        return (dialog.disabledIds ?? []).indexOf(id) >= 0
    }

    readonly property string title: !texts ? ""
                                    : scope === "onlyContainers" ? texts.pickerTitleContainers
                                    : scope === "onlyFiles" ? texts.pickerTitleFiles : texts.pickerTitleAll
    readonly property bool showsSkeleton: !kb.notifier || (kb.notifier.loading && !kb.notifier.hasValue)

    spacing: 4

    FullKnowledgeBaseHandle { id: kb }

    AppText {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.bottomMargin: 4
        text: dialog.title
        textStyle: Theme.text.label12
        color: Theme.colors.textSecondary
    }

    // Created only on a failure: the view reports any error it is given.
    Loader {
        Layout.fillWidth: true
        active: kb.notifier !== null && kb.notifier.hasError && !kb.notifier.loading
        visible: active
        // qmllint disable unqualified
        sourceComponent: LoadErrorView {
            error: kb.notifier ? kb.notifier.errorMessage : ""
            retryAction: () => kb.notifier.refreshSpaces()
        }
        // qmllint enable unqualified
    }

    // The tree's skeleton: the personal space and three sample teamspaces.
    // Repeaters sit in a Column, not directly in the layout: on Qt 6.4 a layout can read a
    // delegate its Repeater has just destroyed, when the model changes while it lays out.
    Column {
        Layout.fillWidth: true
        visible: skeletons.count > 0
        spacing: dialog.spacing
        Repeater {
            id: skeletons
            model: dialog.showsSkeleton ? 4 : 0
            delegate: Item {
                width: parent ? parent.width : 0
                implicitHeight: 36
                Shimmer {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    anchors.topMargin: 4
                    anchors.bottomMargin: 4
                }
            }
        }
    }

    Column {
        Layout.fillWidth: true
        visible: roots.count > 0
        spacing: dialog.spacing
        // qmllint disable unqualified
        Repeater {
            id: roots
            model: !dialog.showsSkeleton && kb.notifier && !kb.notifier.hasError ? kb.notifier.roots : []
            delegate: ResourceTreeNodeView {
                id: rootNode
                required property var modelData
                width: parent ? parent.width : 0
                picker: dialog
                node: ({
                    id: rootNode.modelData.id,
                    label: rootNode.modelData.isPrivate ? (dialog.texts ? dialog.texts.sourcePrivateSpace : "")
                                                        : rootNode.modelData.name,
                    depth: 0,
                    expandable: true,
                    disabled: dialog.requireEditPermission && !rootNode.modelData.isPrivate && rootNode.modelData.belowEdit,
                    notFullyIndexed: false,
                    kind: "space",
                    isPrivate: rootNode.modelData.isPrivate
                })
            }
        }
        // qmllint enable unqualified
    }
}
