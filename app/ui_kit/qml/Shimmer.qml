import QtQuick
import Dorvo.UiKit.Base

// The sweeping highlight of items that are being uploaded: a gradient surfaceSubtle →
// borderStrong → surfaceSubtle shifted by width × (2t − 1) as t runs from 0 to 1.
Item {
    id: root
    /// Whether the highlight sweeps.
    property bool running: true
    // Driven by the animation below (a declared start value would count as a second binding).
    property real t
    clip: true

    Rectangle { anchors.fill: parent; color: Theme.colors.surfaceSubtle }

    Rectangle {
        width: root.width
        height: root.height
        x: KitUtils.slidingGradientShift(root.t, root.width)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.colors.surfaceSubtle }
            GradientStop { position: 0.5; color: Theme.colors.borderStrong }
            GradientStop { position: 1; color: Theme.colors.surfaceSubtle }
        }
    }
    NumberAnimation on t { from: 0; to: 1; duration: 1200; loops: Animation.Infinite; running: root.running }
}
