import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.State
import Dorvo.Chat.Page.Composer

// The input area at the bottom of a conversation: the welcome part while the conversation is
// empty, the input box with the question field, and the disclaimer. Messages scroll under its
// fading top edge.
Item {
    id: root

    /// The conversation's thread, or empty for a new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// True to show the welcome part above the input box.
    property bool showWelcome: false
    /// The texts of the current language.
    property AppTexts texts: null
    /// The window width the layout decides by.
    property real windowWidth: Window.window ? Window.window.width : width

    /// True on windows up to the end of the tablet breakpoint.
    readonly property bool narrow: Theme.isTabletOrSmaller(windowWidth)
    /// The two-row input box with the short disclaimer spacing.
    readonly property bool compact: narrow || textLayout
    /// True while an answer of this conversation streams.
    readonly property bool isStreaming: chat.notifier ? chat.notifier.isStreaming : false
    /// The question field.
    readonly property alias field: inputBox.field

    // Whether the field's text asks for two rows; taken when the has-text flag or the streaming
    // state changes, and when the field is emptied, so blanks alone do not switch the layout.
    property bool textLayout: false
    // True while the field takes its first text, which is not an edit.
    property bool seeding: false

    /// Sends the field's text as Enter and the send button do.
    function send() {
        actions.sendChatMessage()
    }

    // The layout switches after the key event that changed the text is done: the field moves and
    // resizes, which must not happen under the key press.
    // A timer rather than Qt.callLater, which crashes the 6.4 engine when the composer is gone
    // by the time it runs.
    function relayout() {
        relayoutTimer.restart()
    }
    function takeTextLayout() {
        root.textLayout = inputBox.field.text.length > 0
    }
    Timer {
        id: relayoutTimer
        interval: 0
        onTriggered: root.takeTextLayout()
    }

    objectName: "chatComposer"
    implicitHeight: column.implicitHeight

    ChatHandle { id: chat; threadId: root.threadId }
    ComposerContext { id: context; threadId: root.threadId }
    ChatComposerActions {
        id: actions
        threadId: root.threadId
        focusRoomId: root.focusRoomId
        textField: inputBox.field
        onHasTextChanged: root.relayout()
        onFocusRequested: inputBox.field.forceActiveFocus()
    }
    onIsStreamingChanged: relayout()

    Connections {
        target: inputBox.field
        function onTextChanged() {
            if (root.seeding)
                return
            actions.textEdited()
            if (inputBox.field.text.length === 0)
                root.relayout()
        }
    }

    Item {
        id: content
        x: (root.width - width) / 2
        width: Math.min(800, Math.max(0, root.width - 32))
        height: column.implicitHeight

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: Qt.rgba(Theme.colors.background.r, Theme.colors.background.g,
                                   Theme.colors.background.b, 10 / 255)
                }
                GradientStop { position: 0.2; color: Theme.colors.background }
            }
        }

        Column {
            id: column
            width: parent.width

            Item {
                id: switcher
                objectName: "chat_input_welcome_switcher"
                width: parent.width
                height: Math.max(welcomeOn.opacity > 0 ? welcomeOn.implicitHeight : 0,
                                 welcomeOff.opacity > 0 ? welcomeOff.height : 0)

                WelcomeHeader {
                    id: welcomeOn
                    objectName: "welcome_on"
                    width: parent.width
                    opacity: root.showWelcome ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity {
                        NumberAnimation { duration: 400; easing.type: root.showWelcome ? Easing.OutCubic : Easing.InCubic }
                    }
                    focusRoomId: root.focusRoomId
                    narrow: root.narrow
                    texts: root.texts
                }
                Item {
                    id: welcomeOff
                    objectName: "welcome_off"
                    width: parent.width
                    height: 24
                    opacity: root.showWelcome ? 0 : 1
                    visible: opacity > 0
                    Behavior on opacity {
                        NumberAnimation { duration: 400; easing.type: root.showWelcome ? Easing.InCubic : Easing.OutCubic }
                    }
                }
            }

            ComposerInputBox {
                id: inputBox
                width: parent.width
                height: implicitHeight
                threadId: root.threadId
                focusRoomId: root.focusRoomId
                twoRows: root.compact
                isStreaming: root.isStreaming
                hasText: actions.hasText
                texts: root.texts
                enterSends: !root.isStreaming && !context.isBlank(field.text)
                onSendClicked: root.send()
                onEnterPressed: root.send()
            }

            Item { width: 1; height: 8 }

            ChatDisclaimer {
                width: parent.width
                narrow: root.narrow
                privacyPolicyUrl: context.privacyPolicyUrl
                texts: root.texts
            }

            Item { objectName: "composerBottomGap"; width: 1; height: root.compact ? 8 : 16 }
        }
    }

    Component.onCompleted: {
        seeding = true
        inputBox.field.text = context.initialDraft
        inputBox.field.cursorPosition = inputBox.field.length
        seeding = false
        textLayout = inputBox.field.text.length > 0
        inputBox.field.forceActiveFocus()
    }
}
