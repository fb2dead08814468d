import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Navigation

// The chat section's pages: alone on a narrow window; on a wide one beside the chat side panel,
// filling the rest. The page is this item's child.
Item {
    id: layout

    /// The texts of the current language.
    property AppTexts texts: null
    /// What the side panel highlights (a thread or a focus room id); empty: nothing.
    property string selectedId: ""
    /// True on the focus rooms pages.
    property bool focusRoomsPageShown: false
    /// The window's width decides whether the side panel shows.
    property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool narrow: Theme.isTabletOrSmaller(layout.windowWidth)
    /// The side panel (null on narrow windows).
    readonly property Item sidePanel: panelLoader.item
    /// The page.
    default property alias page: pageArea.data
    /// The side panel's slots and its "New chat" action (see ChatSidePanel).
    property Component recentFocusRooms: null
    property Component manageFocusRoomsEntry: null
    property Component recentThreads: null
    property var startNewChat: null

    objectName: "chatSectionLayout"

    Loader {
        id: panelLoader
        objectName: "chatSidePanelSlot"
        active: !layout.narrow
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        source: "ChatSidePanel.qml"
        onLoaded: {
            item.texts = Qt.binding(() => layout.texts)
            item.selectedId = Qt.binding(() => layout.selectedId)
            item.focusRoomsPageShown = Qt.binding(() => layout.focusRoomsPageShown)
            item.recentFocusRooms = Qt.binding(() => layout.recentFocusRooms)
            item.manageFocusRoomsEntry = Qt.binding(() => layout.manageFocusRoomsEntry)
            item.recentThreads = Qt.binding(() => layout.recentThreads)
            item.startNewChat = Qt.binding(() => layout.startNewChat)
        }
    }

    Item {
        id: pageArea
        objectName: "chatSectionPage"
        anchors {
            left: panelLoader.item ? panelLoader.right : parent.left
            right: parent.right
            top: parent.top
            bottom: parent.bottom
        }
    }
}
