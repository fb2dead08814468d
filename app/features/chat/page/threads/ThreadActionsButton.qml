import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Page.Threads

// A thread's actions in the chat header: the more icon (faint and disabled while the thread is
// looked up) opens the thread's menu below the button; a thread that cannot be found shows a
// warning whose press says so; a thread that does not exist shows nothing.
Item {
    id: root

    /// The thread whose actions the button offers.
    property string threadId: ""
    /// Where the menu opens: "forceLeft" (to the left of the button), else "auto".
    property string placement: ""
    /// The texts of the current language.
    property AppTexts texts: null

    readonly property string status: lookup.failed ? "failed"
                                   : lookup.loading ? "loading"
                                   : lookup.found ? "loaded" : "none"

    objectName: "threadActionsButton"
    visible: root.threadId !== "" && root.status !== "none"
    implicitWidth: 28
    implicitHeight: 28

    ThreadLookup { id: lookup; threadId: root.threadId }
    readonly property ThreadActionMenu actions: ThreadActionMenu { texts: root.texts }

    MoreActionsButton {
        id: more
        objectName: "threadActionsMore"
        anchors.fill: parent
        visible: root.status === "loaded" || root.status === "loading"
        enabled: root.status === "loaded"
        opacity: root.status === "loading" ? 0.4 : 1
        openMenu: () => {
            const forceLeft = root.placement === "forceLeft"
            const anchor = forceLeft ? KitUtils.viewBottomRight(root) : KitUtils.viewBottomLeft(root)
            return root.actions.open(root, lookup.thread, anchor, forceLeft ? "forceLeft" : "auto")
        }
    }
    ActionIconButton {
        objectName: "threadActionsWarning"
        anchors.centerIn: parent
        visible: root.status === "failed"
        iconCode: 0xEA06
        iconSize: 20
        iconColor: Theme.colors.statusError
        pressAction: () => Toasts.showErrorToast(root.texts ? root.texts.chatThreadNotFound : "")
    }
}
