import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Downloads
import Dorvo.Shell.Routing
import Dorvo.Shell.Navigation

// The chat section's side panel on wide windows: the focus rooms used last, the way to all focus
// rooms, the recent threads and the running downloads. The lists are not here yet: each has a
// slot below (a Component property) that the chat screens fill; an empty slot shows nothing.
ChatSideBarSection {
    id: panel

    /// The texts of the current language.
    property AppTexts texts: null
    /// The open thread's id, or the focus room's while a new chat inside it is shown; empty: none.
    property string selectedId: ""
    /// True while the focus rooms page is the current page.
    property bool focusRoomsPageShown: false
    /// How many focus rooms the panel lists.
    readonly property int focusRoomCount: 2

    /// Slot: the focus rooms used last, newest first, at most focusRoomCount of them, the one
    /// whose id is selectedId highlighted. The item may read `panel` (this frame) as its parent's
    /// `frame` property.
    property Component recentFocusRooms: null
    /// Slot: the "Manage focus rooms" entry, selected when selectedId is empty and the focus rooms
    /// page is shown; it goes to "/focus-rooms".
    property Component manageFocusRoomsEntry: null
    /// Slot: the recent threads, selectedId highlighted; fills the remaining height.
    property Component recentThreads: null
    /// What "New chat" runs (a function); without one it goes to the new chat.
    property var startNewChat: null

    type: SidebarType.Chat
    title: "Chat"
    expandedWidth: 220
    collapseTooltip: panel.texts ? panel.texts.sidePanelCollapse : ""

    AppNavigation { id: navigation }
    readonly property DownloadsHandle downloads: DownloadsHandle {}

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AppText {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            text: panel.texts ? panel.texts.sideBarFocusRooms : ""
            textStyle: Theme.text.label12
            color: Theme.colors.textSecondary
        }
        Loader {
            readonly property Item frame: panel
            objectName: "recentFocusRoomsSlot"
            Layout.fillWidth: true
            Layout.topMargin: 16
            sourceComponent: panel.recentFocusRooms
        }
        Loader {
            readonly property Item frame: panel
            objectName: "manageFocusRoomsSlot"
            Layout.fillWidth: true
            Layout.topMargin: 6
            sourceComponent: panel.manageFocusRoomsEntry
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            implicitHeight: 1
            color: Theme.colors.outline
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 6
            AppText {
                Layout.fillWidth: true
                text: panel.texts ? panel.texts.sideBarLastTopics : ""
                textStyle: Theme.text.label12
                color: Theme.colors.textSecondary
            }
            ActionIconButton {
                objectName: "sidePanelNewChat"
                iconCode: 0xEA98
                iconSize: 20
                tooltip: panel.texts ? panel.texts.newChat : ""
                onClicked: panel.startNewChat ? panel.startNewChat() : navigation.goToChat()
            }
        }
        Loader {
            readonly property Item frame: panel
            objectName: "recentThreadsSlot"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 8
            sourceComponent: panel.recentThreads
        }
        // The running downloads' panel is built while one runs: most sessions download nothing.
        Loader {
            objectName: "activeDownloadsSlot"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            active: panel.downloads.notifier !== null && panel.downloads.notifier.downloads.length > 0
            source: "qrc:/Dorvo/Shell/Downloads/ActiveDownloads.qml"
            onLoaded: item.manyTitle = count => panel.texts ? panel.texts.activeDownloads(count) : String(count)
        }
    }
}
