import QtQuick
import QtQuick.Controls
import Dorvo.Shell.Desktop

// App's root view. It fills the engine's view; the start-up gate and the router take it over.
Item {
    id: root
    objectName: "appRoot"

    // Owns App's end of the application menu's channel while the root view exists.
    MenuBarChannelHost {
        anchors.fill: parent
    }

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
