import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Dorvo.UiKit

// What a screen shows when loading failed: a retry button (a spinner while retrying) and, once
// asked for or after two retries, the message.
Item {
    id: root
    /// The error: {family: "network"|"identity"|..., message, stack, first, second}.
    property alias error: state.error
    /// Reloads; may return a promise.
    property alias onRetry: state.onRetry
    /// Show the message before any retry.
    property alias showMessageImmediately: state.showMessageImmediately
    /// Whether the device is online.
    property alias online: state.online
    /// Replaces the computed message.
    property string message: ""
    /// The retry state.
    readonly property alias state: state

    implicitHeight: column.implicitHeight
    implicitWidth: column.implicitWidth + 16

    LoadErrorState { id: state }

    ColumnLayout {
        id: column
        anchors { top: parent.top; horizontalCenter: parent.horizontalCenter }
        width: Math.min(implicitWidth, root.width - 16)
        spacing: 0
        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            Spinner {
                anchors.fill: parent
                anchors.margins: 4 + 8
                visible: state.retrying
                color: Theme.colors.textPrimary
            }
            RoundButton {
                objectName: "retryButton"
                anchors.fill: parent
                visible: !state.retrying
                onClicked: state.retry()
                contentItem: Icon { code: 0xEB13; size: 24; color: Theme.colors.background }
                background: Rectangle { radius: width / 2; color: parent.hovered ? Theme.withOpacity(Theme.colors.inverseSurface, 0.85) : Theme.colors.inverseSurface }
            }
        }
        AppText {
            objectName: "loadErrorMessage"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.maximumWidth: root.width - 16
            text: root.message !== "" ? root.message : KitTexts.texts[state.messageKey]
            textStyle: Theme.text.body14Medium
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            opacity: state.showMessage ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.Linear } }
        }
    }
}
