import QtQuick
import QtQuick.Controls.Basic
import Dorvo.UiKit.Base

// The standard icon button: 24-px glyph in textPrimary, 6 padding, optional tooltip.
ToolButton {
    id: root
    /// Code point of the icon.
    property int iconCode: 0xEB55
    /// Glyph size.
    property real iconSize: 24
    /// Glyph colour.
    property color iconColor: Theme.colors.textPrimary
    /// Tooltip text; none when empty.
    property string tooltip: ""
    /// The action.
    property var pressAction: null

    padding: 6
    hoverEnabled: true
    contentItem: Icon { code: root.iconCode; size: root.iconSize; color: root.enabled ? root.iconColor : Theme.colors.textDisabled }
    background: Rectangle {
        radius: width / 2
        color: Theme.colors.textPrimary
        opacity: root.pressed ? 0.10 : root.hovered ? 0.08 : 0
    }
    ToolTip.visible: tooltip !== "" && hovered
    ToolTip.delay: 400
    ToolTip.text: tooltip
    onClicked: if (pressAction) pressAction()
}
