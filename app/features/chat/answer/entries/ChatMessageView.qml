import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.State
import Dorvo.Chat.Answer.Entries

// One entry of the chat's message list, by the message's role: the user's question, the
// assistant's answer, or a stored tool call or web search; nothing for any other role.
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
    /// Narrow layout (the window at most as wide as a tablet): the smaller sizes.
    property bool compact: Theme.isTabletOrSmaller(Window.window ? Window.window.width : 0)
    /// Which entry shows: "user", "assistant", "activity" or "" (nothing).
    readonly property string kind: !root.message.hasMessage || root.texts === null ? ""
                                  : entry.role === "USER" ? "user"
                                  : entry.role === "ASSISTANT" ? "assistant"
                                  : entry.role === "TOOL_CALL" || entry.role === "WEB_SEARCH" ? "activity" : ""

    implicitWidth: 0
    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    MessageEntryModel { id: entry; message: root.message }
    SourceActionRunner { id: sourceActions; texts: root.texts; compact: root.compact }

    Loader {
        id: loader
        width: root.width
        active: root.kind !== ""
        sourceComponent: root.kind === "user" ? userComponent
                       : root.kind === "assistant" ? assistantComponent : activityComponent
    }

    // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
    // inside it, though the components are only built in this file's Loader.
    // qmllint disable unqualified
    Component {
        id: userComponent
        UserMessageEntry {
            content: root.message.content
            threadId: root.threadId
            revealKey: entry.contentRevealKey
            sideSpace: root.compact ? 8 : 16
        }
    }
    Component {
        id: assistantComponent
        AssistantMessageEntry {
            threadId: root.threadId
            focusRoomId: root.focusRoomId
            messageKey: root.messageKey
            message: root.message
            isStreaming: root.isStreaming
            texts: root.texts
            compact: root.compact
            actions: sourceActions
        }
    }
    Component {
        id: activityComponent
        StoredActivityEntry {
            toolCall: entry.storedToolCall ?? null
            webSearch: entry.storedWebSearch ?? null
            revealKey: entry.contentRevealKey
            texts: root.texts
            compact: root.compact
            openLink: url => sourceActions.openWebsite(url)
        }
    }
    // qmllint enable unqualified
}
