import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Answer.Entries
import Dorvo.Chat.Page

// The chat page of wide windows, beside the side panel: the header above the conversation and,
// while a thread is shown, its sources panel on the right.
Rectangle {
    id: page

    /// The thread, or empty for the new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// The texts of the current language.
    property AppTexts texts: null

    objectName: "wideChatPage"
    color: Theme.colors.background

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ChatHeaderBar {
                objectName: "chatHeader"
                Layout.fillWidth: true
                threadId: page.threadId
                focusRoomId: page.focusRoomId
                texts: page.texts
            }
            ChatView {
                objectName: "chatView"
                Layout.fillWidth: true
                Layout.fillHeight: true
                threadId: page.threadId
                focusRoomId: page.focusRoomId
                texts: page.texts
            }
        }

        Loader {
            objectName: "sourcesPanelSlot"
            active: page.threadId !== ""
            Layout.fillHeight: true
            Layout.preferredWidth: item ? item.implicitWidth : 0
            // 6.4's qmllint counts the component as a scope boundary; it is only built here.
            // qmllint disable unqualified
            sourceComponent: MessageSourcesPanel {
                threadId: page.threadId
                texts: page.texts
            }
            // qmllint enable unqualified
        }
    }
}
