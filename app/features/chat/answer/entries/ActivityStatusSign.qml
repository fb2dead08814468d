import QtQuick
import Dorvo.UiKit

// The sign at the start of a card: a spinner while running, then success or failure.
Item {
    id: root

    /// The step finished.
    property bool finished: false
    /// The step failed.
    property bool failed: false
    /// The spinner's colour.
    property color runningColor: Theme.colors.textSecondary

    implicitWidth: 20
    implicitHeight: 20

    Spinner {
        anchors.centerIn: parent
        width: 14
        height: 14
        strokeWidth: 2
        color: root.runningColor
        visible: !root.finished
    }
    Icon {
        objectName: "statusIcon"
        anchors.centerIn: parent
        visible: root.finished
        code: root.failed ? 0xEA6A : 0xEA67
        size: 20
        color: root.failed ? Theme.colors.statusError : Theme.colors.statusSuccess
    }
}
