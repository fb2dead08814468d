import QtQuick

// A header that cannot be picked: title, subtitle and an optional trailing control.
QtObject {
    readonly property string kind: "header"
    /// Title text (popup only).
    property string title
    /// Subtitle text.
    property string subtitle
    /// The trailing control.
    property Component trailing: null
}
