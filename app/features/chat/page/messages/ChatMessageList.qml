import QtQuick
import Dorvo.UiKit
import Dorvo.Shell

// Placeholder of the message list until it lands: empty.
Item {
    id: root

    /// The thread, or empty for the new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// The height of the composer laid over the list's bottom edge.
    property real composerHeight: 0
    /// True while the thread's history loads: the list shows sample messages under a skeleton.
    property bool isPlaceholder: false
    /// The texts of the current language.
    property AppTexts texts: null
}
