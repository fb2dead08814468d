import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Page.Threads
import Dorvo.FocusRooms.Views
import Dorvo.Chat.Page

// What the conversation is about: the focus room's avatar and the thread's title, or "New chat"
// (the room's title inside a focus room). A placeholder while the room loads.
RowLayout {
    id: area

    /// The thread, or empty for the new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// The texts of the current language.
    property AppTexts texts: null
    /// True while the focus room loads.
    readonly property bool roomLoading: area.focusRoomId !== "" && room.loading

    spacing: 0

    FocusRoomSummary {
        id: room
        focusRoomId: area.focusRoomId
    }

    Shimmer {
        objectName: "titlePlaceholder"
        visible: area.roomLoading
        running: area.roomLoading
        Layout.preferredWidth: 160
        Layout.preferredHeight: 18
    }

    TooltipWrapper {
        objectName: "focusRoomAvatar"
        visible: !area.roomLoading && room.loaded
        text: room.title
        Layout.rightMargin: 8
        InitialsAvatar { name: room.title }
    }

    ThreadTitleText {
        objectName: "threadTitle"
        visible: !area.roomLoading
        Layout.fillWidth: true
        threadId: area.threadId
        defaultTitle: room.loaded ? room.title : (area.texts ? area.texts.newChat : "")
        texts: area.texts
    }
}
