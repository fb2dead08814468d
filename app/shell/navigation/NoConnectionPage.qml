import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Navigation

// Where the route guard parks an offline client. It offers nothing to do: the guard takes the
// client back as soon as the connection returns.
Rectangle {
    id: page

    /// The route's page map.
    property var route: null
    /// The texts of the current language.
    property AppTexts texts: page.route !== null && page.route.view ? page.route.view.texts : null

    objectName: "noConnection"
    color: Theme.colors.surface

    TitleAppBar {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: page.texts ? page.texts.noConnectionTitle : ""
    }

    ColumnLayout {
        anchors { centerIn: parent; verticalCenterOffset: bar.height / 2 }
        width: Math.min(implicitWidth, page.width - 32)
        spacing: 0

        Icon {
            Layout.alignment: Qt.AlignHCenter
            code: 0xEA06
            size: 60
            color: Theme.colors.danger
        }
        AppText {
            objectName: "noConnectionMessage"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
            Layout.maximumWidth: page.width - 32
            text: page.texts ? page.texts.noConnectionMessage : ""
            textStyle: Theme.text.heading18
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
