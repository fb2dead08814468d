import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit.Base

// The sample page of the developer page's "Show Modal": a chat page with an outlined "Cancel"
// that closes the sheet and a filled "Send" that does nothing.
SheetPage {
    id: page
    title: "Chat"
    headerLeading: Component { Rectangle { implicitWidth: 24; implicitHeight: 24; radius: 4; color: Theme.colors.primaryTint; Icon { anchors.centerIn: parent; code: 0xEAEF; size: 16; color: Theme.colors.primary } } }
    actions: [cancelButton, sendButton]

    readonly property Item cancelButton: AsyncButton {
        objectName: "sampleCancel"
        type: "outlined"
        text: "Cancel"
        pressAction: () => Modals.closeTopModal(page)
    }
    readonly property Item sendButton: AsyncButton { objectName: "sampleSend"; text: "Send"; pressAction: () => {} }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 20
        AppText { text: "Hello, how can I help you?"; textStyle: Theme.text.body14 }
        AppText { text: "This is a chat message."; textStyle: Theme.text.body14 }
        AppText { text: "Another message here."; textStyle: Theme.text.body14 }
    }
}
