import QtQuick
import Dorvo.UiKit

// The separator between two inline links: a 1 × 16 line in the outline colour with 8 px on each side.
Item {
    implicitWidth: 17
    implicitHeight: 16
    Rectangle {
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 1
        height: 16
        color: Theme.colors.outline
    }
}
