import QtQuick
import QtQuick.Controls.Basic
import Dorvo.UiKit.Base

// The kit's tooltip: inverseSurface box, radius 6, caption text in background, 400 ms delay.
ToolTip {
    id: tip
    /// Maximum width of the text.
    property real maxWidth: 400
    /// Text format of the content.
    property int textFormat: Text.PlainText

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
