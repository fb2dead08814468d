import QtQuick
import Dorvo.UiKit

// "/settings": the settings menu on narrow windows, the personal settings on wide ones.
Item {
    id: page

    property var route: null
    readonly property bool narrow: Theme.isTabletOrSmaller(page.Window.width)

    objectName: "settings"

    Loader {
        id: content
        anchors.fill: parent
        source: page.route === null ? ""
              : page.narrow ? page.route.view.settingsMenu : Qt.resolvedUrl("PersonalSettingsRoutePage.qml")
        onLoaded: content.item.route = Qt.binding(() => page.route)
    }
}
