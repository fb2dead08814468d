import QtQuick
import Dorvo.UiKit
import Dorvo.Shell

// "dorvo AI is thinking" with 0 to 3 dots that advance every 500 ms while it is shown, under a
// highlight that sweeps across the text every 1.5 s.
Item {
    id: root

    /// The texts of the current language.
    required property AppTexts texts
    /// The number of dots shown (0 to 3).
    property int dots: 0
    /// The shown text.
    readonly property string shownText: texts.thinkingIndicator + ".".repeat(dots)

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 10

    AppText {
        id: label
        y: 10
        text: root.shownText
        textStyle: Theme.text.caption12
        color: Theme.colors.textSecondary
        elide: Text.ElideNone
    }

    // The sweep: a band of the same text in the highlight colour, moved across by clipping.
    Item {
        id: band
        // Driven by the animation below (a declared start value would count as a second binding).
        property real sweep
        y: label.y
        x: sweep * (label.width + width) - width
        width: 36
        height: label.height
        clip: true
        opacity: 0.6
        AppText {
            x: -band.x
            text: root.shownText
            textStyle: Theme.text.caption12
            color: Theme.colors.surface
            elide: Text.ElideNone
        }
        NumberAnimation on sweep { from: 0; to: 1; duration: 1500; loops: Animation.Infinite }
    }

    Timer {
        id: dotTimer
        interval: 500
        repeat: true
        running: true
        onTriggered: root.dots = (root.dots + 1) % 4
    }
}
