import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Downloads
import Dorvo.Shell.Routing

// The page of "/" on narrow windows, in place of the chat side panel: the focus rooms used last,
// the way to all focus rooms, the recent threads and the running downloads. The lists are not
// here yet: each has a slot below (a Component property) that the chat screens fill; an empty
// slot shows nothing.
Rectangle {
    id: page

    /// The route's page map.
    property var route: null
    /// The texts of the current language.
    property AppTexts texts: page.route !== null && page.route.view ? page.route.view.texts : null
    /// How many focus rooms the page lists.
    readonly property int focusRoomCount: 4

    /// Slot: the focus rooms used last (most recently used first, never used last), at most
    /// focusRoomCount; a tap opens the room's chat. The item may read `page` (this frame) as its
    /// parent's `frame` property.
    property Component recentFocusRooms: null
    /// Slot: the "Manage focus rooms" entry, which goes to "/focus-rooms".
    property Component manageFocusRoomsEntry: null
    /// Slot: the recent threads, filling the remaining height; a tap opens the thread.
    property Component recentThreads: null
    /// What "New chat" runs (a function); without one it goes to the new chat.
    property var startNewChat: null

    objectName: "sideBarPage"
    color: Theme.colors.surface

    AppNavigation { id: navigation }

    Rectangle {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 64
        color: Theme.colors.surface

        RowLayout {
            anchors { fill: parent; leftMargin: 24; rightMargin: 16 }
            spacing: 0
            AppText {
                Layout.fillWidth: true
                text: page.texts ? page.texts.navChat : ""
                textStyle: Theme.text.heading18
            }
            Rectangle {
                implicitWidth: 1
                implicitHeight: 24
                color: Theme.colors.outline
            }
            ActionIconButton {
                objectName: "sideBarNewChat"
                Layout.leftMargin: 8
                iconCode: 0xEA98
                tooltip: page.texts ? page.texts.newChat : ""
                onClicked: page.startNewChat ? page.startNewChat() : navigation.goToChat()
            }
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.colors.outline
        }
    }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom }
        spacing: 0

        ColumnLayout {
            objectName: "sideBarBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 16
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 0

            AppText {
                Layout.fillWidth: true
                text: page.texts ? page.texts.sideBarFocusRooms : ""
                textStyle: Theme.text.label12
                color: Theme.colors.textSecondary
            }
            Loader {
                readonly property Item frame: page
                objectName: "recentFocusRoomsSlot"
                Layout.fillWidth: true
                Layout.topMargin: 8
                sourceComponent: page.recentFocusRooms
            }
            Loader {
                readonly property Item frame: page
                objectName: "manageFocusRoomsSlot"
                Layout.fillWidth: true
                Layout.topMargin: 2
                sourceComponent: page.manageFocusRoomsEntry
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 16
                implicitHeight: 1
                color: Theme.colors.outline
            }
            AppText {
                Layout.fillWidth: true
                text: page.texts ? page.texts.sideBarLastTopics : ""
                textStyle: Theme.text.label12
                color: Theme.colors.textSecondary
            }
            Loader {
                readonly property Item frame: page
                objectName: "recentThreadsSlot"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 12
                sourceComponent: page.recentThreads
            }
        }

        ActiveDownloads {
            Layout.fillWidth: true
            Layout.rightMargin: 16
            manyTitle: count => page.texts ? page.texts.activeDownloads(count) : String(count)
        }
    }
}
