import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Routing
import Dorvo.Chat.State
import Dorvo.Chat.Page.Threads

// The two actions of a thread, for its rows and for the chat header: "Rename" opens the rename
// sheet; "Delete" asks for confirmation, deletes, shows the result and opens the new chat.
QtObject {
    id: root
    /// The texts of the current language.
    property AppTexts texts: null

    readonly property ChatThreadListHandle threads: ChatThreadListHandle {}
    readonly property AppNavigation navigation: AppNavigation {}
    // The menu's views, compiled when a menu first opens: a list that is only looked at never
    // loads them.
    property Component _renamePage: null
    property Component _entry: null
    // Outlives this object: a delete that ends after it went must not call into it.
    readonly property var _life: ({ mounted: true })
    Component.onDestruction: _life.mounted = false

    /// The menu entries of `thread` ({id, title}), owned by this object; the caller destroys them
    /// once the menu that shows them is gone.
    function entries(thread) {
        const t = root.texts
        if (!root._entry) {
            root._entry = Qt.createComponent("qrc:/Dorvo/UiKit/SheetPageMenuItem.qml")
            root._renamePage = Qt.createComponent(Qt.resolvedUrl("RenameThreadSheet.qml"))
        }
        const rename = root._entry.createObject(root, {
            icon: 0xEB04,
            label: t ? t.threadRename : "",
            page: { component: root._renamePage,
                    properties: { texts: t, threadId: thread.id, currentTitle: thread.title ?? "",
                                  list: root.threads.notifier } }
        })
        const remove = root._entry.createObject(root, {
            icon: 0xEB41,
            label: t ? t.deleteAction : "",
            destructive: true,
            page: { component: Modals.confirmPageComponent(),
                    properties: {
                        title: t ? t.deleteAction : "",
                        message: t ? t.threadDeleteConfirmation : "",
                        cancelLabel: t ? t.cancel : "",
                        confirmLabel: t ? t.deleteAction : "",
                        confirmColor: Theme.colors.danger,
                        headerIcon: 0xEB41,
                        headerIconColor: Theme.colors.danger,
                        confirmAction: () => root.confirmDelete(thread.id)
                    } }
        })
        return [rename, remove]
    }

    /// Shows the menu of `thread`: a popup at `anchor` (window coordinates), or an actions page
    /// without one. `expansion` is "auto" (default) or "forceLeft". Resolves when it closes.
    function open(context, thread, anchor, expansion) {
        const list = root.entries(thread)
        const closed = Modals.showActionMenu(context, list, anchor, { expansion: expansion || "auto" })
        // Without an anchor the entries are a sheet page that outlives this promise: they stay.
        if (anchor === undefined || anchor === null)
            return closed
        const cleanup = () => { for (const e of list) e.destroy() }
        return closed.then(value => { cleanup(); return value }, error => { cleanup(); throw error })
    }

    /// The confirmed delete: the thread leaves the list at once; the result shows as a toast
    /// while the confirmation is still open, which then closes, and the new chat opens.
    function confirmDelete(threadId) {
        const sheet = Modals.openSheets.length > 0 ? Modals.openSheets[Modals.openSheets.length - 1] : null
        const list = root.threads.notifier
        const navigation = root.navigation
        const life = root._life
        if (!list)
            return undefined
        return new Promise(resolve => {
            list.remove(threadId).then(result => {
                if (sheet && Modals.openSheets.indexOf(sheet) >= 0) {
                    Toasts.handleUiResponse({
                        type: result.ok ? "success" : result.cancelled ? "cancel" : "error",
                        message: result.message
                    })
                    Modals.popRootNavigator()
                    if (life.mounted)
                        navigation.goToChat()
                }
                resolve(result)
            })
        })
    }
}
