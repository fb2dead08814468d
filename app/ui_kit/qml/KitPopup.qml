import QtQuick
import QtQuick.Templates as T

// The kit's base popup: as large as its content (or background) with 12 padding; its barrier
// darkens the window by half when modal and slightly when it only dims. Each popup brings its own
// background.
T.Popup {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding)
    padding: 12

    T.Overlay.modal: Rectangle { color: Qt.rgba(0x28 / 255, 0x28 / 255, 0x2a / 255, 0.5) }
    T.Overlay.modeless: Rectangle { color: Qt.rgba(0x28 / 255, 0x28 / 255, 0x2a / 255, 0.12) }
}
