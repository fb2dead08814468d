import QtQuick
import Dorvo.UiKit
import Dorvo.Chat.Answer.Entries

// The user's question: a bubble on the right, with a button that puts the question back into the
// composer while the pointer is over the entry.
Item {
    id: root

    /// The question's text.
    property string content: ""
    /// The conversation's thread, or empty for the new chat.
    property string threadId: ""
    /// Equal for equal role and content.
    property int revealKey: 0
    /// Horizontal space on both sides.
    property real sideSpace: 16
    /// True while the pointer is over the entry.
    readonly property bool hovered: hover.hovered

    implicitHeight: reveal.implicitHeight + 24

    HoverHandler { id: hover }
    ComposerDraftWriter { id: draft; threadId: root.threadId }

    MessageRevealAnimation {
        id: reveal
        x: root.sideSpace
        y: 12
        width: root.width - 2 * root.sideSpace
        height: implicitHeight
        revealKey: root.revealKey

        Item {
            width: reveal.width
            implicitHeight: bubble.height

            ActionIconButton {
                objectName: "reuseButton"
                visible: root.hovered
                anchors { right: bubble.left; rightMargin: 6; verticalCenter: bubble.verticalCenter }
                iconCode: 0xEB77
                iconSize: 18
                iconColor: Theme.colors.textSecondary
                pressAction: () => draft.setDraft(root.content)
            }
            // The question's width on one line per paragraph: the bubble is no wider than its text.
            Text {
                id: measure
                visible: false
                text: root.content
                textFormat: Text.PlainText
                font: text.font
            }
            Rectangle {
                id: bubble
                objectName: "bubble"
                anchors.right: parent.right
                width: Math.min(parent.width, Math.ceil(measure.implicitWidth) + 24 + 2)
                height: text.implicitHeight + 24
                radius: 12
                color: Theme.colors.surfaceMuted
                TextEdit {
                    id: text
                    objectName: "questionText"
                    x: 12
                    y: 12
                    width: bubble.width - 24
                    text: root.content
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.text.body14.size
                    font.weight: Theme.text.body14.weight
                    color: Theme.colors.textPrimary
                }
            }
        }
    }
}
