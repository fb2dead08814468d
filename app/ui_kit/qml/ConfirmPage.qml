import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit.Base

// A confirmation: the centred message with cancel and confirm. On wide windows a 420-px card
// on a transparent page (a tap beside it closes the modal); on mobile a sheet page.
SheetPage {
    id: page
    /// The message text.
    property string message
    /// Runs on confirm; may return a promise (the button stays busy until it settles).
    property var confirmAction: null
    /// Cancel label.
    property string cancelLabel: KitTexts.texts.cancel
    /// Confirm label.
    property string confirmLabel: KitTexts.texts.confirm
    /// Background of the confirm button (default inverseSurface).
    property var confirmColor: undefined
    /// Icon of the header badge; none when 0.
    property int headerIcon: 0
    /// Colour of the header badge.
    property color headerIconColor: Theme.colors.danger
    readonly property bool wide: Theme.isWiderThanMobile(Window.width)

    headerLeading: headerIcon !== 0 ? badge : null
    showHeader: !wide
    transparentBackground: wide
    padding: wide ? { left: 0, top: 0, right: 0, bottom: 0 } : undefined
    actions: wide ? [] : [cancelButton, confirmButton]
    implicitHeight: wide ? card.implicitHeight + 40 : (65 + messageText.implicitHeight + 20 + 96)

    // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
    // inside it, though the component is only built in this file's context. (6.5 accepts them
    // under `pragma ComponentBehavior: Bound`; 6.4 knows the pragma, but its Loader then refuses
    // to build such a component.)
    // qmllint disable unqualified
    Component { id: badge; IconBadge { icon: page.headerIcon; badgeColor: page.headerIconColor } }
    // qmllint enable unqualified

    readonly property Item cancelButton: AsyncButton {
        objectName: "confirmCancelButton"
        type: "outlined"
        text: page.cancelLabel
        pressAction: () => Modals.closeTopModal(page)
    }
    readonly property Item confirmButton: AsyncButton {
        objectName: "confirmConfirmButton"
        text: page.confirmLabel
        buttonStyle: ButtonStyles.filledDialogButtonStyle(page.confirmColor)
        pressAction: () => page.confirmAction ? page.confirmAction() : undefined
    }

    AppText {
        id: messageText
        visible: !page.wide
        Layout.fillWidth: true
        text: page.message
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        textStyle: Theme.text.body14
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.2
    }

    // Wide: the card in the middle of the modal area.
    Item {
        visible: page.wide
        Layout.fillWidth: true
        Layout.preferredHeight: page.flickable.height
        MouseArea {
            anchors.fill: parent
            objectName: "confirmOutside"
            onClicked: Modals.popRootNavigator()
        }
        Rectangle {
            id: card
            anchors.centerIn: parent
            width: 420
            implicitHeight: cardColumn.implicitHeight
            height: implicitHeight
            radius: 16
            color: Theme.colors.surface
            MouseArea { anchors.fill: parent }  // taps on the card stay on the card
            Rectangle {
                z: -1
                anchors.fill: parent
                anchors.topMargin: 4
                anchors.bottomMargin: -4
                radius: parent.radius
                color: "#1A000000"
            }
            ColumnLayout {
                id: cardColumn
                width: parent.width
                spacing: 0
                SheetHeader {
                    Layout.fillWidth: true
                    sheet: page.sheet
                    title: page.title
                    headerLeading: page.headerLeading
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: Theme.colors.outline }
                AppText {
                    Layout.fillWidth: true
                    Layout.margins: 20
                    text: page.message
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    textStyle: Theme.text.body14
                    lineHeightMode: Text.ProportionalHeight
                    lineHeight: 1.2
                    elide: Text.ElideNone
                }
                Rectangle { Layout.fillWidth: true; height: 1; color: Theme.colors.outline }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    spacing: 12
                    Item { Layout.fillWidth: true }
                    AsyncButton {
                        objectName: "confirmCancelButtonWide"
                        type: "outlined"
                        text: page.cancelLabel
                        pressAction: () => Modals.closeTopModal(page)
                    }
                    AsyncButton {
                        objectName: "confirmConfirmButtonWide"
                        text: page.confirmLabel
                        buttonStyle: ButtonStyles.filledDialogButtonStyle(page.confirmColor)
                        pressAction: () => page.confirmAction ? page.confirmAction() : undefined
                    }
                }
            }
        }
    }
}
