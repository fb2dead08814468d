import QtQuick
import Dorvo.Shell.Settings.Layout

// "/settings" on narrow windows: the settings menu as a page of its own, with no page marked.
Item {
    id: page

    property var route: null

    objectName: "settingsMenuPage"

    SettingsMenu {
        anchors.fill: parent
        texts: page.route !== null ? page.route.view.texts : null
        router: page.route !== null ? page.route.view.router : null
        narrow: true
    }
}
