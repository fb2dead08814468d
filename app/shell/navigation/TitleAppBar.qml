import QtQuick
import Dorvo.UiKit

// A plain page bar with one title.
Rectangle {
    id: bar

    property string title: ""

    implicitHeight: 64
    color: Theme.colors.surface

    AppText {
        objectName: "titleAppBarTitle"
        anchors { left: parent.left; right: parent.right; leftMargin: 24; rightMargin: 24; verticalCenter: parent.verticalCenter }
        text: bar.title
        textStyle: Theme.text.heading18
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.colors.outline
    }
}
