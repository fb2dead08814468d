import QtQuick
import Dorvo.UiKit

// A divider between groups of the settings menu: 24 high, 12 clear of each side.
Item {
    implicitHeight: 24
    Rectangle {
        anchors { left: parent.left; right: parent.right; leftMargin: 12; rightMargin: 12; verticalCenter: parent.verticalCenter }
        height: 1
        color: Theme.colors.outline
    }
}
