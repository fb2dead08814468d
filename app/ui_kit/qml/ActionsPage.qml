import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit.Base

// The "Actions" sheet page of an action menu opened without an anchor.
SheetPage {
    id: page
    /// The entries, in order.
    property var entries: []
    /// Whether any entry shows an icon: entries without one then keep the icon column empty.
    readonly property bool anyEntryHasIcon: entries.some(e => e && (e.icon ?? 0) !== 0)

    title: KitTexts.texts.actions
    padding: ({ left: 0, top: 6, right: 0, bottom: 12 })

    Repeater {
        model: page.entries
        MenuEntrySheetRow {
            required property var modelData
            entry: modelData ?? ({ kind: "" })
            Layout.fillWidth: true
        }
        // Wired here rather than inside the delegate, which cannot see this file's ids.
        onItemAdded: (index, item) => { item.iconColumn = Qt.binding(() => page.anyEntryHasIcon) }
    }
}
