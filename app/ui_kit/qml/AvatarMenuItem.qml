import QtQuick

// A person or group shown in a popup menu; choosing it only closes the menu.
QtObject {
    readonly property string kind: "avatar"
    /// Title text.
    property string title
    /// Subtitle text; none when empty.
    property string subtitle
    /// Name the initials avatar is drawn from.
    property string avatarName
    /// Group avatar instead of a user avatar.
    property bool group: false
    /// Code point of the trailing icon; none when 0.
    property int trailingIcon: 0
}
