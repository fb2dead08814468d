import QtQuick
import Dorvo.UiKit
import Dorvo.Shell

// Placeholder of the composer until it lands.
Item {
    id: root

    /// The conversation's thread, or empty for a new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// True to show the welcome part above the input box.
    property bool showWelcome: false
    /// The texts of the current language.
    property AppTexts texts: null

    implicitHeight: 0
}
