import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell

// One tool call of an answer: it spins while the tool runs, then shows its outcome and opens to
// show the request, the response and any error.
Rectangle {
    id: root

    /// The call (see toolCallCard): title, finished, failed, error, input, output.
    required property var card
    /// The texts of the current language.
    required property AppTexts texts
    /// Whether the details show; only a finished call opens.
    property bool expanded: false

    readonly property bool finished: card.finished
    readonly property bool failed: card.failed
    readonly property string errorMessage: card.error === "CONNECTION_ERROR" ? texts.toolCallConnectionError
                                          : card.error === "TOOL_EXECUTION_ERROR" ? texts.toolCallExecutionError
                                          : texts.toolCallUnknownError

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Theme.colors.surfaceSubtle
    border.width: expanded ? 1 : 0
    border.color: Theme.colors.outline

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        Item {
            objectName: "header"
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight
            RowLayout {
                id: header
                width: parent.width
                spacing: 8
                ActivityStatusSign { finished: root.finished; failed: root.failed }
                AppText {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: root.card.title
                    textStyle: Theme.text.body14Medium
                    color: root.failed ? Theme.colors.statusError : Theme.colors.textPrimary
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
                Icon {
                    visible: root.finished
                    code: 0xEA5F
                    size: 20
                    color: Theme.colors.textSecondary
                    rotation: root.expanded ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 250 } }
                }
            }
            MouseArea {
                objectName: "headerArea"
                anchors.fill: parent
                enabled: root.finished
                cursorShape: root.finished ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: root.expanded = !root.expanded
            }
        }

        ColumnLayout {
            objectName: "details"
            Layout.fillWidth: true
            visible: root.expanded && root.finished
            spacing: 6
            ActivityNotice {
                objectName: "errorNotice"
                Layout.fillWidth: true
                visible: root.card.error !== ""
                message: root.errorMessage
            }
            AppText {
                visible: root.card.input !== null && root.card.input !== undefined
                text: root.texts.toolCallRequest
                textStyle: Theme.text.caption12Strong
                color: Theme.colors.textSecondary
            }
            ActivityTextBox {
                objectName: "requestBox"
                Layout.fillWidth: true
                visible: root.card.input !== null && root.card.input !== undefined
                text: visible ? root.card.input : ""
            }
            AppText {
                visible: root.card.output !== null && root.card.output !== undefined
                text: root.texts.toolCallResponse
                textStyle: Theme.text.caption12Strong
                color: Theme.colors.textSecondary
            }
            ActivityTextBox {
                objectName: "responseBox"
                Layout.fillWidth: true
                visible: root.card.output !== null && root.card.output !== undefined
                text: visible ? root.card.output : ""
                errorStyle: root.failed
            }
        }
    }
}
