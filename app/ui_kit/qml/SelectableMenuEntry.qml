import QtQuick

// Menu entry with a check mark when selected.
QtObject {
    readonly property string kind: "selectable"
    /// The label.
    property string label
    /// Whether the entry is the selected one.
    property bool selected: false
    /// The action.
    property var tap: null
}
