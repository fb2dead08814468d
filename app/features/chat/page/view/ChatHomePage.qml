import QtQuick
import Dorvo.Shell.Navigation
import Dorvo.FocusRooms.Views
import Dorvo.Chat.Page.Threads
import Dorvo.Chat.Page

// The page of "/" on narrow windows with the chat's lists in its slots: the focus rooms used
// last, the way to all focus rooms and the recent threads.
SideBarPage {
    id: home

    // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
    // inside it, though the components are only built in this page's slots.
    // qmllint disable unqualified
    recentFocusRooms: Component {
        RecentFocusRoomsList {
            selectedId: ""
            count: home.focusRoomCount
            texts: home.texts
        }
    }
    manageFocusRoomsEntry: Component {
        ManageFocusRoomsEntry {
            selected: false
            texts: home.texts
        }
    }
    recentThreads: Component {
        RecentThreadsList {
            selectedId: ""
            texts: home.texts
            onSelected: thread => threadNavigation.openChatThread(thread)
        }
    }
    // qmllint enable unqualified
    startNewChat: () => threadNavigation.startNewChat("")

    ChatThreadNavigation { id: threadNavigation }
}
