import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Navigation

// The page of the chat section's routes ("/chat", "/chat/fr/:frId", "/chat/tools",
// "/focus-rooms", "/focus-rooms/new") in the chat section layout. The chat, tools and focus rooms
// screens are not here yet: each has a slot below (a Component property) that their screens
// fill; the slot's item reads the route through its parent's `route` property. An empty slot
// leaves an empty page.
Item {
    id: page

    /// The route's page map (name, params, query, view).
    property var route: null
    /// The texts of the current language.
    property AppTexts texts: page.route !== null && page.route.view ? page.route.view.texts : null
    /// The window's width decides the layout.
    property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool narrow: Theme.isTabletOrSmaller(page.windowWidth)

    readonly property string routeName: page.route !== null ? page.route.name : ""
    readonly property bool isChat: page.routeName === "chat" || page.routeName === "focusRoomChat"
    readonly property bool isFocusRooms: page.routeName === "focusRooms" || page.routeName === "newFocusRoom"
    /// The thread shown, or empty.
    readonly property string threadId: page.isChat && page.route.query.id !== undefined ? page.route.query.id : ""
    /// The focus room of a focus room chat, or empty.
    readonly property string focusRoomId: page.routeName === "focusRoomChat" ? page.route.params.frId : ""
    /// What the side panel highlights: the thread, else the focus room of a new chat in it.
    readonly property string selectedId: page.threadId !== "" ? page.threadId : page.focusRoomId

    /// Slot: the chat page of narrow windows, for threadId and focusRoomId.
    property Component narrowChatPage: null
    /// Slot: the chat page of wide windows (chat header above the chat view; the thread's sources
    /// beside them while a thread is shown), for threadId and focusRoomId.
    property Component wideChatPage: null
    /// Slot: the HTTP tools page in the chat's context.
    property Component chatToolsPage: null
    /// Slot: the focus rooms page; on "/focus-rooms/new" with its create form open, prefilled
    /// from the query ("name", "description", "instructions").
    property Component focusRoomsPage: null

    /// Slots of the side panel on wide windows: the focus rooms used last, the "Manage focus
    /// rooms" entry and the recent threads (see ChatSidePanel); and what its "New chat" runs.
    property Component recentFocusRooms: null
    property Component manageFocusRoomsEntry: null
    property Component recentThreads: null
    property var startNewChat: null

    /// The slot that the route and the width choose.
    readonly property Component currentSlot: page.isChat ? (page.narrow ? page.narrowChatPage : page.wideChatPage)
                                             : page.isFocusRooms ? page.focusRoomsPage
                                             : page.routeName === "chatTools" ? page.chatToolsPage : null

    objectName: page.routeName

    ChatSectionLayout {
        id: layout
        anchors.fill: parent
        windowWidth: page.windowWidth
        texts: page.texts
        selectedId: page.selectedId
        focusRoomsPageShown: page.isFocusRooms
        recentFocusRooms: page.recentFocusRooms
        manageFocusRoomsEntry: page.manageFocusRoomsEntry
        recentThreads: page.recentThreads
        startNewChat: page.startNewChat

        Loader {
            readonly property var route: page.route
            objectName: "chatSectionPageSlot"
            anchors.fill: parent
            sourceComponent: page.currentSlot
        }
    }
}
