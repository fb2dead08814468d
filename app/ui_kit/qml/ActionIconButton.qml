import QtQuick
import QtQuick.Templates as T
import Dorvo.UiKit.Base

// The standard icon button: 24-px glyph in textPrimary, 6 padding, optional tooltip.
T.ToolButton {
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

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding)
    padding: 6
    spacing: 6
    hoverEnabled: true
    contentItem: Icon { code: root.iconCode; size: root.iconSize; color: root.enabled ? root.iconColor : Theme.colors.textDisabled }
    background: Rectangle {
        radius: width / 2
        color: Theme.colors.textPrimary
        opacity: root.pressed ? 0.10 : root.hovered ? 0.08 : 0
    }
    // Built only while the pointer is on the button: most buttons are never hovered.
    // qmllint disable unqualified
    Loader {
        objectName: "tooltipLoader"
        anchors.fill: parent
        active: root.tooltip !== "" && root.hovered
        sourceComponent: KitToolTip {
            text: root.tooltip
            visible: true
        }
    }
    // qmllint enable unqualified
    onClicked: if (pressAction) pressAction()
}
