import QtQuick

// Menu entry that runs an action: icon, label and an optional trailing icon.
QtObject {
    readonly property string kind: "button"
    /// Code point of the icon.
    property int icon: 0
    /// The label.
    property string label
    /// The action; may return a promise.
    property var tap: null
    /// Code point of the trailing icon; none when 0.
    property int trailingIcon: 0
    /// Shown but not pickable.
    property bool disabled: false
}
