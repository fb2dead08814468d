import QtQuick
import Dorvo.UiKit
import Dorvo.Shell

// The floating pill that jumps back to the newest message; while an answer streams it also says
// that the assistant is responding, with dots that come and go.
Rectangle {
    id: root

    /// True while an answer streams: the pill shows the responding text and its dots.
    property bool isStreaming: false
    /// The texts of the current language.
    property AppTexts texts: null
    /// How many dots follow the text (0 to 3); one more every 500 ms while streaming.
    property int dots: 0

    /// The pill was tapped.
    signal tapped()

    radius: 20
    color: Theme.colors.inputFill
    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 16

    // Elevation 4 as the kit draws it: a soft shadow below the pill.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.margins: -2
        anchors.bottomMargin: -5
        radius: parent.radius + 2
        color: Theme.colors.shadow
        opacity: 0.35
    }

    // Restarts from no dots each time an answer starts, so every answer counts up from the start.
    onIsStreamingChanged: root.dots = 0

    Timer {
        interval: 500
        repeat: true
        running: root.isStreaming
        onTriggered: root.dots = (root.dots + 1) % 4
    }

    Row {
        id: content
        anchors.centerIn: parent

        AppText {
            objectName: "respondingText"
            visible: root.isStreaming
            text: root.texts ? root.texts.chatResponding : ""
            textStyle: Theme.text.body14Medium
            anchors.verticalCenter: parent.verticalCenter
        }
        // A fixed box, so the text does not move as dots come and go.
        Item {
            visible: root.isStreaming
            width: 12
            height: dotsText.implicitHeight
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                id: dotsText
                objectName: "respondingDots"
                text: ".".repeat(root.dots)
                textStyle: Theme.text.body14Medium
                elide: Text.ElideNone
            }
        }
        Item {
            visible: root.isStreaming
            width: 8
            height: 1
        }
        Icon {
            objectName: "jumpArrow"
            code: 0xEA16
            size: 16
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: Theme.colors.textPrimary
        opacity: tap.pressed ? 0.12 : (hover.hovered ? 0.06 : 0)
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        id: tap
        onTapped: root.tapped()
    }
}
