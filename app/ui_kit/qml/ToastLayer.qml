import QtQuick
import Dorvo.UiKit.Base

// The overlay that draws the toasts at the bottom centre, above every screen. The root view
// installs it once, filling the window.
Item {
    id: toastLayer
    /// Height of an on-screen keyboard (0 on the desktop).
    property real keyboardInset: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    /// Bottom safe-area inset of the window.
    property real safeAreaBottom: 0
    readonly property real bottomMargin: KitUtils.toastBottomMargin(keyboardInset, safeAreaBottom, width)

    z: 10000
    anchors.fill: parent

    Component {
        id: cardComponent
        ToastCard {
            id: card
            property int toastId: 0
            property bool leaving: false
            // 1 is off screen; driven by slideIn from creation (no declared start value, which
            // would count as a second binding beside the animation).
            property real slide
            /// The layer that built the card (the component cannot see this file's ids).
            property Item hostLayer: null
            readonly property real layerBottomMargin: hostLayer ? hostLayer.bottomMargin : 0
            maxWidth: hostLayer ? hostLayer.width - 32 : 0
            x: hostLayer ? (hostLayer.width - width) / 2 + swipe.x : 0
            y: hostLayer ? hostLayer.height - layerBottomMargin - height + slide * (layerBottomMargin + height) + swipe.y : 0
            opacity: 1 - Math.min(1, Math.abs(swipe.x) / 200)
            NumberAnimation on slide { id: slideIn; from: 1; to: 0; duration: 256; easing.type: Easing.OutCubic }
            NumberAnimation {
                id: slideOut
                target: card
                property: "slide"
                to: 1
                duration: 256
                easing.type: Easing.InCubic
                onFinished: { Toasts.dismissed(card.toastId); card.destroy() }
            }
            function leave() {
                if (leaving)
                    return
                leaving = true
                slideIn.stop()
                slideOut.start()
            }
            // Swipe horizontally or upwards to dismiss.
            QtObject { id: swipe; property real x: 0; property real y: 0 }
            DragHandler {
                target: null
                onTranslationChanged: { swipe.x = translation.x; swipe.y = Math.min(0, translation.y) }
                onActiveChanged: {
                    if (active)
                        return
                    if (Math.abs(swipe.x) > 80 || swipe.y < -30) {
                        Toasts.requestClose(card.toastId)
                    } else {
                        swipe.x = 0
                        swipe.y = 0
                    }
                }
            }
            onActionPressed: Toasts.pressAction(toastId)
            onClosePressed: Toasts.requestClose(toastId)
        }
    }

    property var cards: ({})

    Connections {
        target: Toasts
        function onPresented(id, message, kind, actionLabel, showClose) {
            const card = cardComponent.createObject(toastLayer, { hostLayer: toastLayer, toastId: id, message: message, kind: kind,
                                                              actionLabel: actionLabel, showClose: showClose })
            toastLayer.cards[id] = card
        }
        function onCloseRequested(id) {
            const card = toastLayer.cards[id]
            if (!card)
                return
            delete toastLayer.cards[id]
            card.leave()
        }
    }
    Component.onCompleted: Toasts.attachLayer()
    Component.onDestruction: Toasts.detachLayer()
}
