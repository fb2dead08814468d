import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit.Base

// The "Actions" sheet page of an action menu opened without an anchor.
SheetPage {
    id: page
    /// The entries, in order.
    property var entries: []

    title: KitTexts.texts.actions
    padding: ({ left: 0, top: 6, right: 0, bottom: 12 })

    Repeater {
        model: page.entries
        MenuEntrySheetRow {
            required property var modelData
            entry: modelData ?? ({ kind: "" })
            Layout.fillWidth: true
        }
    }
}
