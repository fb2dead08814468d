import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Downloads
import Dorvo.Shell.Routing
import Dorvo.Chat.Page.Threads
import Dorvo.Chat.Page

// The chat page of narrow windows: an app bar with back, title, the thread's actions and
// "New chat" above the conversation and the running downloads.
Rectangle {
    id: page

    /// The thread, or empty for the new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// The texts of the current language.
    property AppTexts texts: null

    objectName: "mobileChatPage"
    color: Theme.colors.background

    AppNavigation { id: navigation }
    ChatThreadNavigation { id: threadNavigation }

    Rectangle {
        id: appBar
        objectName: "chatAppBar"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 56
        color: Theme.colors.background

        RowLayout {
            anchors { fill: parent; leftMargin: 4 }
            spacing: 0

            ActionIconButton {
                objectName: "chatBack"
                iconCode: 0xEA19
                tooltip: page.texts ? page.texts.back : ""
                enabled: navigation.router !== null && navigation.router.canPop
                onClicked: navigation.router.pop()
            }
            ChatTitleArea {
                objectName: "chatTitleArea"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.leftMargin: 8
                threadId: page.threadId
                focusRoomId: page.focusRoomId
                texts: page.texts
            }
            ThreadActionsButton {
                objectName: "threadActions"
                visible: page.threadId !== ""
                threadId: page.threadId
                placement: "forceLeft"
                texts: page.texts
            }
            Rectangle {
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                implicitWidth: 1
                implicitHeight: 24
                color: Theme.colors.outline
            }
            ActionIconButton {
                objectName: "mobileNewChat"
                Layout.rightMargin: 8
                iconCode: 0xEA98
                tooltip: page.texts ? page.texts.newChat : ""
                onClicked: threadNavigation.startNewChat(page.threadId)
            }
        }

        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.colors.outline
        }
    }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        spacing: 0

        ChatView {
            objectName: "chatView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            threadId: page.threadId
            focusRoomId: page.focusRoomId
            texts: page.texts
        }
        ActiveDownloads {
            Layout.fillWidth: true
            manyTitle: count => page.texts ? page.texts.activeDownloads(count) : String(count)
        }
    }
}
