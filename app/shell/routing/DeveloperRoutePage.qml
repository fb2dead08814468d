import QtQuick
import Dorvo.Shell.Dev

// "/dev".
Item {
    id: page

    property var route: null

    objectName: "developer"

    DeveloperPage {
        anchors.fill: parent
        texts: page.route !== null ? page.route.view.texts : null
    }
}
