import QtQuick
import Dorvo.HttpImages
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.FocusRooms.Views
import Dorvo.Chat.Page.Composer

// The greeting above the input box of a conversation without messages: the product logo, or the
// focus room the chat is in, and the question. On narrow windows, where the side panel is hidden,
// it also offers the way to the focus rooms.
Column {
    id: root

    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// True on windows up to the end of the tablet breakpoint.
    property bool narrow: false
    /// The texts of the current language.
    property AppTexts texts: null

    objectName: "welcomeHeader"
    topPadding: 20
    bottomPadding: 24

    FocusRoomSummary { id: room; focusRoomId: root.focusRoomId }

    Item {
        id: badge
        readonly property string shows: root.focusRoomId === "" || room.failed ? "logo"
                                         : room.loading ? "loading" : "room"
        anchors.horizontalCenter: parent.horizontalCenter
        width: shows === "logo" ? 40 : shows === "loading" ? 160
             : Math.min(avatar.width + roomRow.spacing + roomTitle.implicitWidth, root.width)
        height: shows === "logo" ? 40 : shows === "loading" ? 20 : roomRow.implicitHeight

        Image {
            objectName: "welcomeLogo"
            visible: badge.shows === "logo"
            anchors.fill: parent
            source: PackagedImages.source(Qt.resolvedUrl("assets/img/launch/dorvoAILogoCircle.svg"))
            sourceSize.width: 80
            sourceSize.height: 80
            fillMode: Image.PreserveAspectFit
        }
        Shimmer {
            objectName: "welcomeRoomPlaceholder"
            visible: badge.shows === "loading"
            running: visible
            anchors.fill: parent
        }
        Row {
            id: roomRow
            objectName: "welcomeRoom"
            visible: badge.shows === "room"
            width: parent.width
            spacing: 8
            InitialsAvatar {
                id: avatar
                anchors.verticalCenter: parent.verticalCenter
                name: room.title
            }
            AppText {
                id: roomTitle
                objectName: "welcomeRoomTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, roomRow.width - avatar.width - roomRow.spacing)
                text: room.title
                textStyle: Theme.text.heading14
                maximumLineCount: 1
            }
        }
    }

    Item { width: 1; height: 12 }

    AppText {
        objectName: "welcomeQuestion"
        width: root.width
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        text: root.texts ? root.texts.composerWelcome : ""
        textStyle: Theme.text.heading18
    }

    Item { width: 1; height: 8; visible: root.narrow }

    ManageFocusRoomsEntry {
        objectName: "welcomeManageFocusRooms"
        visible: root.narrow
        anchors.horizontalCenter: parent.horizontalCenter
        selected: false
        texts: root.texts
    }
}
