import QtQuick
import Dorvo.Shell.Navigation
import Dorvo.FocusRooms.Views
import Dorvo.Chat.Page.Threads
import Dorvo.Chat.Page

// The chat section's route page with the chat's screens in its slots: the narrow or wide chat
// page for "/chat" and "/chat/fr/:frId", and the side panel's focus rooms and recent threads.
ChatSectionRoutePage {
    id: routePage

    // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
    // inside it, though the components are only built in this page's slots.
    // qmllint disable unqualified
    narrowChatPage: Component {
        MobileChatPage {
            threadId: routePage.threadId
            focusRoomId: routePage.focusRoomId
            texts: routePage.texts
        }
    }
    wideChatPage: Component {
        WideChatPage {
            threadId: routePage.threadId
            focusRoomId: routePage.focusRoomId
            texts: routePage.texts
        }
    }
    recentFocusRooms: Component {
        RecentFocusRoomsList {
            selectedId: routePage.selectedId
            count: 2
            texts: routePage.texts
        }
    }
    manageFocusRoomsEntry: Component {
        ManageFocusRoomsEntry {
            selected: routePage.selectedId === "" && routePage.isFocusRooms
            texts: routePage.texts
        }
    }
    recentThreads: Component {
        RecentThreadsList {
            selectedId: routePage.selectedId
            texts: routePage.texts
            onSelected: thread => threadNavigation.openChatThread(thread)
        }
    }
    // qmllint enable unqualified
    startNewChat: () => threadNavigation.startNewChat("")

    ChatThreadNavigation { id: threadNavigation }
}
