import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit.Base

// A button with an icon and a label, filled or outlined. A disabled outlined button takes the
// filled style's disabled look.
AsyncButton {
    id: root
    /// Code point of the icon (default plus).
    property int iconCode: 0xEB0B
    /// "start" or "end".
    property string iconPosition: "start"
    /// Outlined instead of filled.
    property bool outlined: false
    /// Background override of the filled look.
    property var fillColor: undefined
    /// Foreground override.
    property var foreground: undefined
    /// Corner radius override.
    property var cornerRadius: undefined

    type: outlined && !disabled ? "outlined" : "filled"
    buttonStyle: {
        const base = (!outlined || disabled) ? ButtonStyles.filledDialogButtonStyle(fillColor, foreground)
                                             : ButtonStyles.outlinedDialogButtonStyle(foreground)
        const style = Object.assign({}, base)
        if (cornerRadius !== undefined)
            style.radius = cornerRadius
        return style
    }
    leftPadding: iconPosition === "start" ? 8 : 12
    rightPadding: iconPosition === "start" ? 12 : 8
    // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
    // inside it, though the component is only built in this button's label Loader. (6.5 accepts them
    // under `pragma ComponentBehavior: Bound`; 6.4 knows the pragma, but its Loader then refuses
    // to build such a component.)
    // qmllint disable unqualified
    labelContent: Component {
        RowLayout {
            spacing: 4
            layoutDirection: root.iconPosition === "start" ? Qt.LeftToRight : Qt.RightToLeft
            Icon { code: root.iconCode; size: 16; color: root.foregroundColor }
            AppText {
                Layout.fillWidth: true
                text: root.text
                textStyle: root.buttonStyle.textStyle
                color: root.foregroundColor
            }
        }
    }
    // qmllint enable unqualified
}
