import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.State
import Dorvo.Chat.Answer.View
import Dorvo.Chat.Answer.Copy
import Dorvo.Chat.Answer.Entries

// The assistant's answer: the live activity cards, then the avatar beside the answer; while the
// answer has no text yet the thinking indicator, and under a finished answer its sources button
// and copy actions.
Item {
    id: root

    /// The conversation's thread, or empty for the new chat.
    property string threadId: ""
    /// The focus room of the chat, or empty.
    property string focusRoomId: ""
    /// The message's key.
    property string messageKey: ""
    /// The answer.
    property chatMessageValue message
    /// True while the answer streams in.
    property bool isStreaming: false
    /// The texts of the current language.
    required property AppTexts texts
    /// Narrow layout: the smaller sizes.
    property bool compact: false
    /// Runs the sources' actions.
    required property SourceActionRunner actions

    readonly property string content: root.message.content
    readonly property bool thinking: root.isStreaming && root.content === ""
    readonly property real sideSpace: compact ? 8 : 16

    implicitHeight: column.implicitHeight + 16

    MessageEntryModel { id: entry; message: root.message }
    ThreadSourcesLookup { id: threadSources; threadId: root.threadId; texts: root.texts }

    ColumnLayout {
        id: column
        x: root.sideSpace
        y: 8
        width: root.width - 2 * root.sideSpace
        spacing: 0

        StreamActivityList {
            objectName: "streamActivity"
            Layout.fillWidth: true
            messageKey: root.messageKey
            texts: root.texts
            compact: root.compact
            openLink: url => root.actions.openWebsite(url)
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: root.compact ? 6 : 12

            AnswerAvatar {
                objectName: "avatar"
                Layout.alignment: Qt.AlignTop
                focusRoomId: root.focusRoomId
                compact: root.compact
            }

            ColumnLayout {
                id: answerColumn
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 0

                // 6.4's qmllint counts every Component as a scope boundary and reports this file's
                // ids used inside it, though the components are only built in these Loaders.
                // qmllint disable unqualified
                Loader {
                    objectName: "thinking"
                    active: root.thinking
                    visible: active
                    sourceComponent: ThinkingIndicator { texts: root.texts }
                }

                MessageRevealAnimation {
                    id: reveal
                    objectName: "answerReveal"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    visible: !root.thinking
                    revealKey: entry.answerRevealKey

                    AnswerView {
                        id: answer
                        objectName: "answerView"
                        width: reveal.width
                        content: root.content
                        threadId: root.threadId
                        messageKey: root.messageKey
                        streaming: root.isStreaming
                        texts: root.texts
                        onCitationTapped: (citationIndex, chipRect) => root.showCitation(citationIndex, chipRect)
                    }
                }

                Loader {
                    objectName: "finishedActions"
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    active: !root.isStreaming
                    visible: active
                    sourceComponent: ColumnLayout {
                        spacing: 8
                        SourcesUsedButton {
                            objectName: "sourcesButton"
                            visible: root.threadId !== "" && entry.hasSources
                            threadId: root.threadId
                            message: root.message
                            texts: root.texts
                            compact: root.compact
                            actions: root.actions
                        }
                        Row {
                            CopyTextButton {
                                objectName: "copyTextButton"
                                texts: root.texts
                                content: root.content
                            }
                            MoreCopyOptionsButton {
                                objectName: "moreOptionsButton"
                                texts: root.texts
                                content: root.content
                            }
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }
    }

    // Compiled when a chip is first tapped, not with every answer.
    property Component _popupComponent: null

    /// Shows the popup of the source that chip `citationIndex` cites, below the chip.
    function showCitation(citationIndex, chipRect) {
        const view = threadSources.viewFor(citationIndex)
        if (!view)
            return null
        const anchor = answer.mapToItem(null, chipRect.x, chipRect.y + chipRect.height)
        if (!root._popupComponent)
            root._popupComponent = Qt.createComponent(Qt.resolvedUrl("CitationPopup.qml"))
        const popup = root._popupComponent.createObject(root, { view: view, anchor: anchor, actions: root.actions })
        popup.open()
        return popup
    }
}
