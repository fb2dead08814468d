import QtQuick
import QtQuick.Templates as T
import Dorvo.UiKit
import Dorvo.Chat.State

// The round button at the end of the input box: send while no answer streams (only with text in
// the field), stop while one does (always enabled).
T.AbstractButton {
    id: root

    /// The conversation's thread, or empty for a new chat (whose stream stop ends).
    property string threadId: ""
    /// True while an answer streams: the button stops it.
    property bool isStreaming: false
    /// True while the field holds more than white space: only then can it send.
    property bool hasText: false

    /// Asks the composer to send the field's text.
    signal send()

    objectName: isStreaming ? "stopButton" : "sendButton"
    implicitWidth: 36
    implicitHeight: 36
    enabled: isStreaming || hasText
    focusPolicy: Qt.NoFocus
    hoverEnabled: true

    ChatHandle { id: chat; threadId: root.threadId }

    onClicked: {
        if (root.isStreaming) {
            if (chat.notifier)
                chat.notifier.cancelStreaming()
        } else {
            root.send()
        }
    }

    background: Rectangle {
        radius: width / 2
        color: root.enabled ? (root.hovered ? Qt.darker(Theme.colors.primary, 1.1) : Theme.colors.primary)
                            : Theme.colors.disabledBackground
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            // send; the filled stop square
            code: root.isStreaming ? 0xF695 : 0xEB1E
            size: 20
            color: root.enabled ? "white" : Theme.colors.textDisabled
        }
    }
}
