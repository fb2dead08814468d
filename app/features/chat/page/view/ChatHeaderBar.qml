import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Navigation
import Dorvo.Chat.Page.Threads
import Dorvo.Chat.Page

// The bar above the conversation on wide windows: "Expand" while the chat side panel is folded,
// the title, the thread's actions and "New chat", then a divider across the page.
Item {
    id: header

    /// The thread, or empty for the new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// The texts of the current language.
    property AppTexts texts: null
    /// True while the chat side panel is folded away.
    readonly property bool panelCollapsed: expandedHandle.notifier !== null && !expandedHandle.notifier.expanded

    implicitHeight: 16 + row.implicitHeight + 16 + 1

    SidePanelExpandedHandle {
        id: expandedHandle
        type: SidebarType.Chat
    }
    ChatThreadNavigation { id: threadNavigation }

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 24; rightMargin: 24; topMargin: 16 }
        spacing: 0

        ActionIconButton {
            objectName: "expandSidePanel"
            visible: header.panelCollapsed
            iconCode: 0xF005
            iconColor: Theme.colors.textSecondary
            tooltip: header.texts ? header.texts.chatSidePanelExpand : ""
            onClicked: expandedHandle.notifier.expand()
        }
        VerticalDivider {
            visible: header.panelCollapsed
            Layout.rightMargin: 6
        }

        ChatTitleArea {
            objectName: "chatTitleArea"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            threadId: header.threadId
            focusRoomId: header.focusRoomId
            texts: header.texts
        }

        ThreadActionsButton {
            objectName: "threadActions"
            visible: header.threadId !== ""
            Layout.leftMargin: 8
            threadId: header.threadId
            placement: ""
            texts: header.texts
        }

        IconLabelButton {
            objectName: "headerNewChat"
            Layout.leftMargin: 6
            type: "text"
            buttonStyle: ButtonStyles.textButtonStyle()
            iconCode: 0xEA98
            text: header.texts ? header.texts.newChat : ""
            pressAction: () => threadNavigation.startNewChat(header.threadId)
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.colors.outline
    }
}
