import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Navigation

// The router's page for a location that no route matches; it has no bar.
Rectangle {
    id: page

    /// The route's page map.
    property var route: null
    /// The texts of the current language.
    property AppTexts texts: page.route !== null && page.route.view ? page.route.view.texts : null

    objectName: "pageNotFound"
    color: Theme.colors.surface

    NotFoundView {
        anchors.fill: parent
        texts: page.texts
    }
}
