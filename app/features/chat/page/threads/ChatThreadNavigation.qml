import QtQuick
import Dorvo.Shell.Routing
import Dorvo.Chat.Page.Threads

// The side panel's and the chat header's chat actions: open a thread (inside its focus room when
// it belongs to one) and start a new chat (a conversation that failed starts over).
QtObject {
    id: root

    /// Opens a thread of the recent list ({id, focusRoomId, ...} as the thread list holds it).
    function openChatThread(thread) {
        if (!thread || !thread.id)
            return
        if (thread.focusRoomId)
            root.navigation.goToFocusRoomChat(thread.focusRoomId, thread.id)
        else
            root.navigation.goToChat(thread.id)
    }

    /// Opens the plain new chat; threadId is the shown thread's, or empty. When that conversation
    /// ended with an error, its history is emptied first. Settles once the new chat is open.
    function startNewChat(threadId) {
        const navigation = root.navigation
        const life = root._life
        return new Promise(resolve => {
            root.lookup.resetFailedConversation(threadId ?? "").then(result => {
                if (life.mounted)
                    navigation.goToChat()
                resolve(result)
            })
        })
    }

    readonly property AppNavigation navigation: AppNavigation {}
    readonly property ThreadLookup lookup: ThreadLookup {}
    // Outlives this object: a reset that ends after it went must not call into it.
    readonly property var _life: ({ mounted: true })
    Component.onDestruction: _life.mounted = false
}
