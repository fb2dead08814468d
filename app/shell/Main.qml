import QtQuick
import QtQuick.Controls

// App's root view. It fills the engine's view; the start-up gate and the router take it over.
Item {
    id: root
    objectName: "appRoot"

    Rectangle {
        anchors.fill: parent
        color: palette.window
    }

    Label {
        anchors.centerIn: parent
        text: "dorvo AI"
        font.pixelSize: 28
        font.weight: Font.DemiBold
    }
}
