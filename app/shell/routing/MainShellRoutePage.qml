import QtQuick
import Dorvo.Shell.Settings

// The main shell's route: the navigation shell inside the account lockout guard.
Item {
    id: page

    property var route: null

    objectName: "mainShell"

    AccountLockoutGuard {
        anchors.fill: parent
        texts: page.route !== null ? page.route.view.texts : null
        routePath: page.route !== null ? page.route.matchedLocation : ""

        Loader {
            id: shell
            anchors.fill: parent
            source: page.route !== null ? page.route.view.navigationShell : ""
            onLoaded: shell.item.route = Qt.binding(() => page.route)
        }
    }
}
