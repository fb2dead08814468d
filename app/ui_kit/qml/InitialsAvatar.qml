import QtQuick
import Dorvo.UiKit.Base

// A round avatar with the upper-cased first letter of a name ("?" for none): purple for users,
// warning orange for groups.
Rectangle {
    /// The name.
    property string name
    /// Group avatar.
    property bool group: false
    /// Radius of the circle (default 12).
    property real avatarRadius: 12

    implicitWidth: avatarRadius * 2
    implicitHeight: avatarRadius * 2
    radius: avatarRadius
    color: group ? Theme.colors.statusWarning : Theme.colors.accentPurple
    AppText {
        anchors.centerIn: parent
        text: KitUtils.initialOf(parent.name)
        textStyle: Theme.text.heading14
        color: Theme.colors.background
    }
}
