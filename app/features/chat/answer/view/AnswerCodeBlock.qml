import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Answer.Copy

// The header over a code block's box: its language (or "code") and "Copy code", which shows
// "Copied!" for two seconds after the last copy.
Item {
    id: root

    /// The language as written after the fence.
    required property string language
    /// The code.
    required property string code
    /// The texts of the current language.
    property AppTexts texts: null
    /// True for two seconds after a copy.
    property bool copied: false
    /// What copies: by default the app's clipboard service.
    property var clipboard: defaultClipboard

    AnswerClipboard { id: defaultClipboard }

    Timer {
        id: reset
        interval: 2000
        onTriggered: root.copied = false
    }

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        // The space the code keeps free above itself.
        height: 36

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: copyButton.left
        elide: Text.ElideRight
        text: root.language.trim() === "" ? "code" : root.language
        font: Theme.text.caption12Medium.font
        color: Theme.colors.textSecondary
    }

    Rectangle {
        id: copyButton
        objectName: "copyCodeButton"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: copyRow.implicitWidth + 12
        height: 28
        radius: 6
        color: copyHover.hovered ? Qt.alpha(Theme.colors.textPrimary, 0.06) : "transparent"

        Row {
            id: copyRow
            anchors.centerIn: parent
            spacing: 4
            Icon {
                code: root.copied ? 0xEA5E : 0xEA7A
                size: 16
                color: root.copied ? Theme.colors.statusSuccess : Theme.colors.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "copyCodeLabel"
                text: root.texts ? (root.copied ? root.texts.answerCodeCopied : root.texts.answerCopyCode) : ""
                font: Theme.text.caption12Medium.font
                color: Theme.colors.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        HoverHandler {
            id: copyHover
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            onTapped: root.copy()
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Qt.alpha(Theme.colors.textPrimary, 0.2)
    }
    }

    /// Puts the code on the clipboard and shows "Copied!" for two seconds from now.
    function copy() {
        root.clipboard.copyRawText(root.code)
        root.copied = true
        reset.restart()
    }
}
