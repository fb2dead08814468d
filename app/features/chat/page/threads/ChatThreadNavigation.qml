import QtQuick
import Dorvo.Shell.Routing

// Placeholder of the side panel's chat actions until the thread list lands: plain routes.
QtObject {
    id: root

    /// Opens a thread of the recent list ({id, chatSettings, ...} as the thread list holds it).
    function openChatThread(thread) {
        navigation.goToChat(thread.id)
    }

    /// Opens the plain new chat; threadId is the shown thread's, or empty.
    function startNewChat(threadId) {
        navigation.goToChat()
    }

    readonly property AppNavigation navigation: AppNavigation {}
}
