import QtQuick
import Dorvo.UiKit

// A full-width box with selectable text (a tool's request or response); the error style is
// tinted in the error colour.
Rectangle {
    id: root

    /// The text.
    property string text
    /// Tinted in the error colour.
    property bool errorStyle: false

    implicitHeight: body.implicitHeight + 16
    radius: 8
    color: errorStyle ? Theme.withOpacity(Theme.colors.statusError, 0.08) : Theme.colors.surface
    border.width: 1
    border.color: errorStyle ? Theme.withOpacity(Theme.colors.statusError, 0.30) : Theme.colors.outline

    TextEdit {
        id: body
        x: 8
        y: 8
        width: root.width - 16
        text: root.text
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        font.family: Theme.codeFontFamily
        font.pixelSize: 12
        color: root.errorStyle ? Theme.colors.statusError : Theme.colors.textPrimary
    }
}
