import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit.Base

// An information, warning or error box: alert icon and message in the callout's colour.
Rectangle {
    id: root
    /// The message.
    property string message
    /// "warning", "error" or "info".
    property string type: "info"
    readonly property color calloutColor: type === "warning" ? Theme.colors.statusWarning
                                        : type === "error" ? Theme.colors.danger : Theme.colors.primary

    implicitHeight: row.implicitHeight + 24
    implicitWidth: row.implicitWidth + 24
    radius: 8
    color: Theme.withOpacity(calloutColor, 0.10)
    border.width: 1
    border.color: Theme.withOpacity(calloutColor, 0.30)
    RowLayout {
        id: row
        anchors { fill: parent; margins: 12 }
        spacing: 8
        Icon { Layout.alignment: Qt.AlignTop; code: 0xEA05; size: 16; color: root.calloutColor }
        AppText {
            Layout.fillWidth: true
            text: root.message
            textStyle: Theme.text.caption12
            color: root.calloutColor
            wrapMode: Text.Wrap
        }
    }
}
