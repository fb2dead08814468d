import QtQuick
import QtQuick.Templates as T
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Page.Sources

// A card that opens upward from a composer button and closes on a tap outside it. Its content
// scrolls when it is higher than the room above the button.
KitPopup {
    id: popup

    /// The button the card hangs from.
    property Item button: null
    /// True in the composer's two-row layout: the card then opens to the right of the button's
    /// left edge instead of to the left of its right edge.
    property bool compact: false
    /// The card's greatest width.
    property real maxCardWidth: 480
    /// What the card shows; created while the card is open.
    property Component content: null
    /// The texts of the current language.
    property AppTexts texts: null
    /// The anchor taken when the card opened: {x, y, placement}.
    property var anchorInfo: ({ x: 0, y: 0, placement: "auto" })

    /// Opens the card at the button's current place.
    function openAtButton() {
        if (!popup.button)
            return
        const topLeft = popup.button.mapToItem(null, 0, 0)
        popup.anchorInfo = AnchoredPopupRules.anchorFor(Qt.rect(topLeft.x, topLeft.y, popup.button.width,
                                                                 popup.button.height), popup.compact)
        popup.open()
    }

    readonly property rect card: AnchoredPopupRules.popupRect(popup.anchorInfo,
                                                               Qt.size(parent ? parent.width : 0, parent ? parent.height : 0),
                                                               popup.maxCardWidth, loader.implicitHeight)

    parent: T.Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    x: card.x
    y: card.y
    width: card.width
    height: card.height
    padding: 0
    topPadding: 6
    bottomPadding: 6

    // The barrier: it catches the tap that closes the card and shows nothing.
    // qmllint disable unqualified
    T.Overlay.modal: Rectangle {
        color: "transparent"
        Accessible.name: popup.texts ? popup.texts.popupDismiss : "Dismiss"
    }
    // qmllint enable unqualified
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 200 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 200 } }

    background: Rectangle {
        radius: 12
        color: Theme.colors.surface
        border.color: Theme.colors.outline
        border.width: 1
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.margins: -2
            anchors.topMargin: 2
            anchors.bottomMargin: -6
            radius: 14
            color: Theme.colors.shadow
        }
    }

    contentItem: Flickable {
        clip: true
        contentWidth: width
        contentHeight: loader.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: KitScrollBar { policy: T.ScrollBar.AsNeeded }
        Loader {
            id: loader
            width: parent.width
            active: popup.visible
            sourceComponent: popup.content
        }
    }
}
