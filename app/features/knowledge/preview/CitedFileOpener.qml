import QtQuick
import QtQuick.Templates as T
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Routing

// Opens a file that an answer cites: on narrow windows the knowledge file page (pushed, so Back
// returns to the chat), otherwise the cited-file dialog over a dark barrier.
Item {
    id: root

    /// The texts of the current language.
    property AppTexts texts: null
    /// Narrow layout: the file page instead of the dialog.
    property bool compact: Theme.isTabletOrSmaller(Window.window ? Window.window.width : 0)
    /// The dialog shown now, or null.
    property var openDialog: null

    // The router is reached only when a file page opens: most openers never navigate.
    Component { id: navigationComponent; AppNavigation {} }

    /// Opens the file with this id.
    function open(fileId) {
        if (root.compact) {
            const navigation = navigationComponent.createObject(root)
            if (navigation && navigation.router)
                navigation.router.push("/knowledge/file/" + encodeURIComponent(fileId))
            if (navigation)
                navigation.destroy()
            return
        }
        const host = KitUtils.windowContentItem(root)
        if (!host)
            return
        root.openDialog = dialogComponent.createObject(T.Overlay.overlay ?? host, { fileId: fileId })
        root.openDialog.open()
    }

    // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
    // inside it, though the dialog is only built in open().
    // qmllint disable unqualified
    Component {
        id: dialogComponent
        KitPopup {
            id: popup
            property string fileId
            parent: T.Overlay.overlay
            modal: true
            dim: true
            anchors.centerIn: parent
            width: parent ? Math.min(parent.width - 64, 1200) : 0
            height: parent ? parent.height - 64 : 0
            padding: 0
            closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
            T.Overlay.modal: Rectangle { color: Qt.rgba(0x21 / 255, 0x23 / 255, 0x24 / 255, 230 / 255) }
            enter: Transition {
                NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 100; easing.type: Easing.OutCubic }
            }
            background: Item {}
            // The dialog's view is compiled when a file is first opened, not with every answer.
            contentItem: Loader {
                source: Qt.resolvedUrl("CitedFilePreviewDialog.qml")
                onLoaded: {
                    item.fileId = Qt.binding(() => popup.fileId)
                    item.texts = Qt.binding(() => root.texts)
                    item.closeRequested.connect(popup.close)
                }
            }
            onClosed: {
                if (root.openDialog === popup)
                    root.openDialog = null
                popup.destroy()
            }
        }
    }
    // qmllint enable unqualified
}
