import QtQuick

// Menu entry that opens a page: pushed onto the sheet, or a new modal from the popup.
QtObject {
    readonly property string kind: "sheetPage"
    /// Code point of the icon.
    property int icon: 0
    /// The label.
    property string label
    /// The page: a Component, {component, properties} or a function returning one.
    property var page: null
    /// Text shown at the end of the sheet row.
    property string trailingValue
    /// Maximum width of the trailing text; unlimited when 0.
    property real trailingMaxWidth: 0
    /// Drawn in danger.
    property bool destructive: false
    /// A new modal opened from the popup keeps the kit's modal theme.
    property bool wrapContent: false
    /// Shown but not pickable.
    property bool disabled: false
}
