import QtQuick
import Dorvo.UiKit
import Dorvo.Shell.Settings

// "/settings/preferences", on the settings pages' surface.
Rectangle {
    id: page

    property var route: null

    objectName: "preferencesSettings"
    color: Theme.colors.surface

    PreferencesPage {
        anchors.fill: parent
        texts: page.route !== null ? page.route.view.texts : null
    }
}
