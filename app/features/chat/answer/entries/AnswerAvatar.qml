import QtQuick
import Dorvo.HttpImages
import Dorvo.UiKit
import Dorvo.FocusRooms.Views

// Who answers: the product logo, or in a focus room the room's initials avatar with its title as
// tooltip (a placeholder while the room loads, the logo when it cannot be loaded).
Item {
    id: root

    /// The focus room of the chat, or empty.
    property string focusRoomId: ""
    /// Narrow layout: the smaller sizes.
    property bool compact: false
    /// What shows: "logo", "loading" or "room".
    // A room that reloads keeps its avatar; only a room not known yet shows the placeholder.
    readonly property string shown: root.focusRoomId === "" || room.failed ? "logo" : room.loaded ? "room" : "loading"
    readonly property real side: compact ? 28 : 40

    implicitWidth: side
    implicitHeight: side

    FocusRoomSummary { id: room; focusRoomId: root.focusRoomId }

    Image {
        objectName: "productLogo"
        anchors.fill: parent
        visible: root.shown === "logo"
        source: PackagedImages.source("qrc:/Dorvo/Shell/Navigation/assets/img/launch/dorvoAILogoCircle.svg")
        sourceSize: Qt.size(root.side * 2, root.side * 2)
        fillMode: Image.PreserveAspectFit
    }
    // A skeleton in the shape of an initials avatar.
    Rectangle {
        objectName: "roomPlaceholder"
        visible: root.shown === "loading"
        width: (root.compact ? 12 : 16) * 2
        height: width
        radius: width / 2
        anchors.centerIn: parent
        color: Theme.colors.borderStrong
        SequentialAnimation on opacity {
            running: root.shown === "loading"
            loops: Animation.Infinite
            NumberAnimation { from: 1; to: 0.4; duration: 600 }
            NumberAnimation { from: 0.4; to: 1; duration: 600 }
        }
    }
    InitialsAvatar {
        objectName: "roomAvatar"
        visible: root.shown === "room"
        anchors.centerIn: parent
        name: room.title
        avatarRadius: root.compact ? 12 : 16
        HoverHandler { id: roomHover }
        // Built only while the pointer is on the avatar; it opens at once.
        // qmllint disable unqualified
        Loader {
            objectName: "roomTooltipLoader"
            anchors.fill: parent
            active: roomHover.hovered && room.title !== ""
            sourceComponent: KitToolTip {
                text: room.title
                delay: 0
                visible: true
            }
        }
        // qmllint enable unqualified
    }
}
