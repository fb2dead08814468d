import QtQuick
import Dorvo.UiKit.Base

// One glyph of the icon font, by code point.
Text {
    id: root
    /// Code point of the glyph (for example 0xEB55 for close). The fonts hold only the icons
    /// that App's and the platform's sources write as hexadecimal literals: name a new icon so.
    property int code: 0xEB55
    /// Glyph size in px.
    property real size: 24

    text: KitUtils.glyph(code)
    font.family: Theme.iconFamily(code)
    font.pixelSize: size
    color: Theme.colors.textPrimary
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    renderType: Text.QtRendering
}
