import QtQuick
import Dorvo.Shell.Session

// "/error": the critical error page; where it asks to go, the router goes.
Item {
    id: page

    property var route: null

    objectName: "error"

    CriticalErrorPage {
        anchors.fill: parent
        texts: page.route !== null ? page.route.view.texts : null
        onNavigationRequested: location => {
            if (page.route !== null && page.route.view.router)
                page.route.view.router.go(location)
        }
    }
}
