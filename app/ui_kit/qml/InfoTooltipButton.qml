import QtQuick
import Dorvo.UiKit.Base

// An icon button whose tooltip (rich text, at most 400 wide) opens on hover and on a press.
ActionIconButton {
    id: root
    /// The tooltip's rich text.
    property string richText
    /// Maximum width of the tooltip.
    property real maxTooltipWidth: 400

    iconCode: 0xEAC5
    iconSize: 16
    hoverEnabled: true
    pressAction: () => tip.pin()

    KitToolTip {
        id: tip
        text: root.richText
        textFormat: Text.RichText
        maxWidth: root.maxTooltipWidth
        visible: root.hovered || pinned
        property bool pinned: false
        function pin() { pinned = true; closeTimer.restart() }
        Timer { id: closeTimer; interval: 3000; onTriggered: tip.pinned = false }
    }
}
