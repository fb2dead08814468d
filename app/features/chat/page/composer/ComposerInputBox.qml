import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Page.Sources

// The rounded box with the question field and the conversation's controls: in one row beside the
// field, or in a second row below it (`twoRows`). The field grows with its text up to the box's
// limits and scrolls beyond them.
Rectangle {
    id: root

    /// The conversation's thread, or empty for a new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// The two-row layout: the field alone above the controls.
    property bool twoRows: false
    /// True while an answer streams.
    property bool isStreaming: false
    /// True while the field holds more than white space (enables the send button).
    property bool hasText: false
    /// The texts of the current language.
    property AppTexts texts: null
    /// The question field.
    readonly property alias field: field

    /// True when the main Enter key sends rather than adding a line break.
    property bool enterSends: false

    /// The send button was pressed.
    signal sendClicked()
    /// The main Enter key was pressed without Shift while it sends.
    signal enterPressed()

    readonly property real padding: 8
    readonly property real gap: 4

    objectName: "composerInputBox"
    radius: 20
    color: Theme.colors.inputFill
    implicitHeight: Math.min(400, twoRows ? padding + fieldArea.height + gap + bar.implicitHeight + padding
                                          : padding + Math.max(fieldArea.height, bar.implicitHeight) + padding)

    Flickable {
        id: fieldArea
        objectName: "composerFieldArea"
        x: root.padding
        y: root.twoRows ? root.padding : (root.height - height) / 2
        width: root.twoRows ? root.width - 2 * root.padding : root.width - 2 * root.padding - bar.width - root.gap
        height: Math.min(field.implicitHeight, root.twoRows ? 300 : 400 - 2 * root.padding)
        contentWidth: width
        contentHeight: field.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        T.TextArea.flickable: T.TextArea {
            id: field
            objectName: "composerField"
            // As large as its text or its hint, whichever is larger.
            implicitWidth: Math.max(contentWidth + leftPadding + rightPadding, implicitBackgroundWidth + leftInset + rightInset,
                                    placeholder.implicitWidth + leftPadding + rightPadding)
            implicitHeight: Math.max(contentHeight + topPadding + bottomPadding, implicitBackgroundHeight + topInset + bottomInset,
                                     placeholder.implicitHeight + topPadding + bottomPadding)
            // Sentences start with a capital letter: the input method's default, kept as it is.
            wrapMode: TextEdit.Wrap
            placeholderText: root.texts ? root.texts.composerHint : ""
            placeholderTextColor: Theme.colors.textDisabled
            color: Theme.colors.textPrimary
            selectionColor: Theme.colors.primaryTint
            selectedTextColor: Theme.colors.textPrimary
            font.family: Theme.fontFamily
            font.pixelSize: Theme.text.body14.size
            font.weight: Theme.text.body14.weight
            leftPadding: 8
            rightPadding: 8
            topPadding: 8
            bottomPadding: 8
            background: null

            // The hint, while the field is empty and nothing is being composed in it.
            Text {
                id: placeholder
                objectName: "composerPlaceholder"
                x: field.leftPadding
                y: field.topPadding
                width: field.width - (field.leftPadding + field.rightPadding)
                height: field.height - (field.topPadding + field.bottomPadding)
                text: field.placeholderText
                font: field.font
                color: field.placeholderTextColor
                verticalAlignment: field.verticalAlignment
                visible: !field.length && !field.preeditText && (!field.activeFocus || field.horizontalAlignment !== Qt.AlignHCenter)
                elide: Text.ElideRight
                renderType: field.renderType
            }

            // The main Enter key sends (the keypad's Enter and Shift+Enter add a line break). It
            // is taken from the field only when it really sends; otherwise the field adds its
            // line break as for any other Enter.
            Keys.onPressed: (event) => {
                event.accepted = false
                if (event.key !== Qt.Key_Return || (event.modifiers & Qt.ShiftModifier))
                    return
                if (!root.enterSends)
                    return
                event.accepted = true
                root.enterPressed()
            }
        }
        T.ScrollBar.vertical: KitScrollBar { policy: T.ScrollBar.AsNeeded }
    }

    RowLayout {
        id: bar
        objectName: "composerControls"
        x: root.twoRows ? root.padding : root.width - root.padding - width
        y: root.twoRows ? fieldArea.y + fieldArea.height + root.gap : (root.height - height) / 2
        width: root.twoRows ? root.width - 2 * root.padding : implicitWidth
        spacing: root.gap

        // Web search comes first in one row, the tools first in two rows.
        Item {
            objectName: "composerToggles"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: webSearch.implicitWidth + tools.implicitWidth
            implicitHeight: Math.max(webSearch.implicitHeight, tools.implicitHeight)
            WebSearchButton {
                id: webSearch
                x: root.twoRows ? tools.implicitWidth : 0
                anchors.verticalCenter: parent.verticalCenter
                threadId: root.threadId
                focusRoomId: root.focusRoomId
                texts: root.texts
            }
            ToolsButton {
                id: tools
                x: root.twoRows ? 0 : webSearch.implicitWidth
                anchors.verticalCenter: parent.verticalCenter
                threadId: root.threadId
                focusRoomId: root.focusRoomId
                compact: root.twoRows
                texts: root.texts
            }
        }
        // The kit's divider takes the outline colour, which is the input fill itself in the dark
        // theme: inside the box the line needs a colour of its own to be seen.
        Item {
            objectName: "composerDivider"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 24
            implicitHeight: 20
            Rectangle {
                objectName: "composerDividerLine"
                anchors.centerIn: parent
                width: 2
                height: 20
                color: Theme.colors.disabledBackground
            }
        }
        Item {
            objectName: "composerSourceSlot"
            Layout.alignment: Qt.AlignVCenter
            Layout.fillWidth: root.twoRows
            Layout.minimumWidth: 0
            implicitWidth: root.twoRows ? source.implicitWidth : Math.min(source.implicitWidth, 225)
            implicitHeight: source.implicitHeight
            SourceButton {
                id: source
                width: Math.min(implicitWidth, parent.width)
                anchors.verticalCenter: parent.verticalCenter
                threadId: root.threadId
                focusRoomId: root.focusRoomId
                compact: root.twoRows
                texts: root.texts
            }
        }
        SendStopButton {
            Layout.alignment: Qt.AlignVCenter
            threadId: root.threadId
            isStreaming: root.isStreaming
            hasText: root.hasText
            onSend: root.sendClicked()
        }
    }
}
