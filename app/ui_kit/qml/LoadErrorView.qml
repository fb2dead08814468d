import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Dorvo.UiKit.Base

// What a screen shows when loading failed: a retry button (a spinner while retrying) and, once
// asked for or after two retries, the message.
Item {
    id: root
    /// The error: {family: "network"|"identity"|..., message, stack, first, second}.
    property alias error: loadErrorState.error
    /// Reloads; may return a promise.
    property alias retryAction: loadErrorState.retryAction
    /// Show the message before any retry.
    property alias showMessageImmediately: loadErrorState.showMessageImmediately
    /// Whether the device is online.
    property alias online: loadErrorState.online
    /// Replaces the computed message.
    property string message: ""
    /// The retry state (not `state`, which would hide Item's own).
    readonly property alias errorState: loadErrorState

    implicitHeight: column.implicitHeight
    implicitWidth: column.implicitWidth + 16

    LoadErrorState { id: loadErrorState }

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
                visible: loadErrorState.retrying
                color: Theme.colors.textPrimary
            }
            T.RoundButton {
                objectName: "retryButton"
                padding: 6
                anchors.fill: parent
                visible: !loadErrorState.retrying
                onClicked: loadErrorState.retry()
                contentItem: Icon { code: 0xEB13; size: 24; color: Theme.colors.background }
                background: Rectangle { radius: width / 2; color: parent.hovered ? Theme.withOpacity(Theme.colors.inverseSurface, 0.85) : Theme.colors.inverseSurface }
            }
        }
        AppText {
            objectName: "loadErrorMessage"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.maximumWidth: root.width - 16
            text: root.message !== "" ? root.message : KitTexts.texts[loadErrorState.messageKey]
            textStyle: Theme.text.body14Medium
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            opacity: loadErrorState.showMessage ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 400; easing.type: Easing.Linear } }
        }
    }
}
