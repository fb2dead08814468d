import QtQuick
import Dorvo.UiKit.Base

// The round three-dots button of cards and rows: it stays highlighted while its menu is open.
Rectangle {
    id: root
    /// Whether the menu is open (the host highlights itself with it too).
    property bool open: false
    /// Called with the button's centre in window coordinates; may return a promise.
    property var openMenu: null
    property bool hovered: mouse.containsMouse
    readonly property bool active: open || hovered
    property var _alive: ({ value: true })

    implicitWidth: 28
    implicitHeight: 28
    radius: width / 2
    color: active ? Theme.withOpacity(Theme.colors.textSecondary, 0.15) : "transparent"
    Behavior on color { ColorAnimation { duration: 200 } }

    Icon {
        anchors.centerIn: parent
        code: 0xEA94
        size: 20
        color: root.active ? Theme.colors.textPrimary : Theme.colors.textSecondary
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.press()
    }
    Component.onDestruction: _alive.value = false

    /// Opens the menu: `open` stays true until the returned promise settles.
    function press() {
        open = true
        const alive = _alive
        const reset = () => { if (alive.value) { root.open = false; root.hovered = Qt.binding(() => mouse.containsMouse) } }
        const result = openMenu ? openMenu(KitUtils.viewCenter(root)) : undefined
        if (result && typeof result.then === "function")
            return result.then(value => { reset(); return value }, error => { reset(); throw error })
        reset()
        return result
    }
}
