import QtQuick
import Dorvo.Router

// An empty shell that only shows its active branch; named after its route.
Item {
    id: frame

    property var route: null

    objectName: frame.route === null ? "" : frame.route.name

    ShellOutlet {
        anchors.fill: parent
        route: frame.route
    }
}
