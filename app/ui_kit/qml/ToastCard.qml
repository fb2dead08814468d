import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit.Base

// A toast: message, optional action button and close button, on inverseSurface (danger for errors).
Rectangle {
    id: card
    /// The message.
    property string message
    /// "success", "error" or "info".
    property string kind: "info"
    /// Label of the action button; none when empty.
    property string actionLabel
    /// Whether the close button shows (persistent toasts).
    property bool showClose: false
    /// Maximum width the card may take.
    property real maxWidth: 600
    /// The action button was pressed.
    signal actionPressed()
    /// The close button was pressed.
    signal closePressed()

    radius: 12
    color: kind === "error" ? Theme.colors.danger : Theme.colors.inverseSurface
    implicitWidth: Math.min(maxWidth, row.implicitWidth + 32)
    implicitHeight: row.implicitHeight + 24

    // The shared card shadow: shadow colour, 4 down, blur 8, spread 4.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.margins: -4
        anchors.topMargin: 0
        anchors.bottomMargin: -8
        radius: parent.radius + 4
        color: Theme.colors.shadow
        opacity: 0.4
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 12
        AppText {
            objectName: "toastMessage"
            Layout.fillWidth: true
            Layout.maximumWidth: card.maxWidth - 32
            text: card.message
            textStyle: Theme.text.body14Medium
            color: Theme.colors.background
            wrapMode: Text.Wrap
            maximumLineCount: 6
            horizontalAlignment: card.actionLabel === "" ? Text.AlignHCenter : Text.AlignLeft
        }
        AsyncButton {
            visible: card.actionLabel !== ""
            objectName: "toastAction"
            type: "text"
            text: card.actionLabel
            leftPadding: 6
            rightPadding: 6
            topPadding: 4
            bottomPadding: 4
            buttonStyle: ButtonStyles.textButtonStyle(Theme.colors.background)
            pressAction: () => card.actionPressed()
        }
        ActionIconButton {
            visible: card.showClose
            objectName: "toastClose"
            iconCode: 0xEB55
            iconSize: 20
            padding: 0
            iconColor: Theme.colors.background
            pressAction: () => card.closePressed()
        }
    }
}
