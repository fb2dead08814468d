import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.State
import Dorvo.Chat.Answer.View

// Placeholder of one message entry until the entries land: the message's text only.
Item {
    id: root

    /// The thread, or empty for a new chat without a thread yet.
    property string threadId: ""
    /// The focus room of a chat inside one, or empty.
    property string focusRoomId: ""
    /// The message's key.
    property string messageKey: ""
    /// The message as the entry shows it.
    property chatMessageValue message
    /// True only for the assistant message whose answer is streaming.
    property bool isStreaming: false
    /// The texts of the current language.
    property AppTexts texts: null

    implicitWidth: answer.implicitWidth
    implicitHeight: root.message.hasMessage ? answer.implicitHeight : 0

    AnswerView {
        id: answer
        width: root.width
        visible: root.message.hasMessage
        content: root.message.content
        threadId: root.threadId
        messageKey: root.messageKey
        streaming: root.isStreaming
        texts: root.texts
    }
}
