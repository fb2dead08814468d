import QtQuick
import QtQuick.Templates as T
import Dorvo.UiKit.Base

// The kit's tooltip: inverseSurface box, radius 6, caption text in background, 400 ms delay.
// Centred above its parent item, kept 6 px inside the window.
T.ToolTip {
    id: tip
    /// Maximum width of the text.
    property real maxWidth: 400
    /// Text format of the content.
    property int textFormat: Text.PlainText

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 3
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    margins: 6
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent
    delay: 400
    padding: 6
    contentItem: AppText {
        text: tip.text
        textFormat: tip.textFormat
        textStyle: Theme.text.caption12
        color: Theme.colors.background
        wrapMode: Text.Wrap
        width: Math.min(implicitWidth, tip.maxWidth)
    }
    background: Rectangle { radius: 6; color: Theme.colors.inverseSurface }
}
