import QtQuick
import Dorvo.UiKit.Base

// Text in one of the kit's text styles; callers add the colour.
Text {
    /// The text style (a slot of Theme.text).
    property var textStyle: Theme.text.body14Medium

    font.family: Theme.fontFamily
    font.pixelSize: textStyle.size
    font.weight: textStyle.weight
    lineHeightMode: Text.FixedHeight
    lineHeight: textStyle.lineHeight
    color: Theme.colors.textPrimary
    elide: Text.ElideRight
    textFormat: Text.PlainText
}
