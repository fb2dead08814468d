import QtQuick
import QtQuick.Controls.Basic
import Dorvo.UiKit.Base

// The search input of lists: search glyph, hint, and a clear button while it has text.
TextField {
    id: root
    /// Called with the text on every edit (and with "" when cleared).
    property var changed: null
    /// Called with the text on Enter (and with "" when cleared).
    property var submitted: null
    /// Take the focus back after a submit.
    property bool refocusOnSubmit: false
    /// Focus when first shown.
    property bool autofocus: false
    /// Hint text.
    property alias hint: root.placeholderText
    readonly property bool hasText: text.length > 0

    implicitHeight: 32
    implicitWidth: 280
    placeholderTextColor: Theme.colors.iconMuted
    color: Theme.colors.textPrimary
    font.family: Theme.fontFamily
    font.pixelSize: 14
    font.weight: 500
    leftPadding: 12 + 16 + 2 + 12
    rightPadding: hasText ? 16 + 24 : 16
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    focus: autofocus
    onTextEdited: if (changed) changed(text)
    onAccepted: {
        if (submitted)
            submitted(text)
        if (refocusOnSubmit)
            forceActiveFocus()
    }
    /// Empties the field, drops the focus and reports "" to both callbacks.
    function clear() {
        text = ""
        focus = false
        if (changed)
            changed("")
        if (submitted)
            submitted("")
    }

    background: Rectangle {
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: Theme.colors.borderStrong
        Icon {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            code: 0xEB1C
            size: 16
            color: Theme.colors.iconMuted
        }
    }
    Rectangle {
        objectName: "searchClear"
        visible: root.hasText
        anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
        width: 24
        height: 24
        radius: 12
        color: clearMouse.containsMouse ? Theme.colors.surfaceMuted : "transparent"
        Icon { anchors.centerIn: parent; code: 0xFDC9; size: 20; color: Theme.colors.textSecondary }
        MouseArea { id: clearMouse; anchors.fill: parent; hoverEnabled: true; onClicked: root.clear() }
    }
}
