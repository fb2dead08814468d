import QtQuick
import Dorvo.UiKit
import Dorvo.Shell

// Placeholder of the composer's tools control until it lands: nothing.
Item {
    id: root

    /// The conversation's thread, or empty for a new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// True in the composer's two-row layout.
    property bool compact: false
    /// The texts of the current language.
    property AppTexts texts: null
}
