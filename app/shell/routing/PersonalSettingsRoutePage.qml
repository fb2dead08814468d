import QtQuick
import Dorvo.Shell.Settings

// "/settings/personal".
Item {
    id: page

    property var route: null

    objectName: "personalSettings"

    PersonalSettingsPage {
        anchors.fill: parent
        texts: page.route !== null ? page.route.view.texts : null
    }
}
