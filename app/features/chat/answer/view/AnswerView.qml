import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Desktop
import Dorvo.Chat.Answer.View

// One answer: its markdown in one read-only, selectable text whose document the renderer edits
// in place. Citation chips, formulas and image places are pictures inside the text; code blocks'
// boxes and buttons and the images themselves are laid over it at the places the layout gives.
Item {
    id: root

    /// The answer's markdown as the assistant wrote it (the view normalises it).
    property string content: ""
    /// The thread whose sources the citation tags resolve against; empty for a new chat.
    property string threadId: ""
    /// The message's key.
    property string messageKey: ""
    /// True while the answer is still streaming in.
    property bool streaming: false
    /// The texts of the current language.
    property AppTexts texts: null
    /// The renderer that writes the document (tests and measurements read it).
    readonly property AnswerRenderer renderer: answerRenderer
    /// The text item (tests click into it).
    readonly property TextEdit textItem: edit

    /// A citation chip was tapped; chipRect is the chip's rectangle in this item's coordinates.
    signal citationTapped(int citationIndex, rect chipRect)

    implicitWidth: edit.implicitWidth
    implicitHeight: edit.implicitHeight

    AnswerRenderer {
        id: answerRenderer
        document: edit.textDocument
        content: root.content
        threadId: root.threadId
        messageKey: root.messageKey
        streaming: root.streaming
        textColor: Theme.colors.textPrimary
        secondaryTextColor: Theme.colors.textSecondary
        linkColor: Theme.colors.primary
        codeBackground: Theme.colors.surfaceMuted
        borderColor: Theme.colors.outline
        dark: Theme.dark
        fontPixelSize: 14
        textFontFamily: Theme.fontFamily
        codeFontFamily: Theme.codeFontFamily
        iconFontFamily: Theme.iconFamily(0xEB54)
    }

    // Code boxes lie under the text, so the code stays selectable with the rest of the answer.
    Repeater {
        model: answerRenderer.overlays
        delegate: Rectangle {
            required property string kind
            required property real boxX
            required property real boxY
            required property real boxWidth
            required property real boxHeight
            x: boxX
            y: boxY
            width: boxWidth
            height: boxHeight
            visible: kind === "code"
            radius: 8
            color: Theme.colors.surfaceMuted
            border.width: 1
            border.color: Qt.alpha(Theme.colors.textPrimary, 0.1)
        }
    }

    TextEdit {
        id: edit
        width: root.width
        readOnly: true
        selectByMouse: true
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        color: Theme.colors.textPrimary
        selectionColor: Qt.alpha(Theme.colors.primary, 0.3)
        selectedTextColor: Theme.colors.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: 14
        onLinkActivated: link => root.activateLink(link)
        // hoveredLink follows the pointer only while this handler exists.
        onLinkHovered: link => answerRenderer.setHoveredLink(link)

        HoverHandler {
            cursorShape: edit.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
        }
    }

    Repeater {
        model: answerRenderer.overlays
        delegate: Loader {
            id: overlay
            required property string kind
            required property string key
            required property string language
            required property string code
            required property real boxX
            required property real boxY
            required property real boxWidth
            required property real boxHeight
            x: boxX
            y: boxY
            width: boxWidth
            height: boxHeight
            sourceComponent: kind === "code" ? codeHeader : imageView

            // 6.4's qmllint counts every Component as a scope boundary and reports the delegate's
            // and the view's ids used inside; the components are only built by this Loader.
            // qmllint disable unqualified
            Component {
                id: codeHeader
                AnswerCodeBlock {
                    language: overlay.language
                    code: overlay.code
                    texts: root.texts
                }
            }
            Component {
                id: imageView
                AnswerImage {
                    url: overlay.key
                    texts: root.texts
                    onNaturalSizeKnown: (w, h) => answerRenderer.setImageSize(overlay.key, w, h)
                }
            }
            // qmllint enable unqualified
        }
    }

    /// Opens an answer link (http, https and mailto only) or reports the tapped chip.
    function activateLink(link: string) {
        // A click on a picture inside a link leaves that character selected.
        const picked = edit.selectionEnd - edit.selectionStart === 1 ? edit.selectionStart : -1
        edit.deselect()
        if (link.startsWith("cite:")) {
            const number = parseInt(link.substring(5), 10)
            const position = picked >= 0 ? picked : answerRenderer.chipPosition(number)
            const box = answerRenderer.objectRect(position)
            // The chip's picture carries 2 px of space on either side.
            root.citationTapped(number, Qt.rect(edit.x + box.x + 2, edit.y + box.y, Math.max(0, box.width - 4), box.height))
            return
        }
        Desktop.openLink(link)
    }
}
