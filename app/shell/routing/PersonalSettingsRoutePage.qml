import QtQuick
import Dorvo.UiKit
import Dorvo.Shell.Settings

// "/settings/personal", on the settings pages' surface.
Rectangle {
    id: page

    property var route: null

    objectName: "personalSettings"
    color: Theme.colors.surface

    PersonalSettingsPage {
        anchors.fill: parent
        texts: page.route !== null ? page.route.view.texts : null
    }
}
