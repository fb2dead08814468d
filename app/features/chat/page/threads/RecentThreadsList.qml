import QtQuick
import Dorvo.UiKit
import Dorvo.Shell

// Placeholder of the recent threads until they land: empty.
Item {
    id: root

    /// The highlighted thread's id, or empty.
    property string selectedId: ""
    /// The texts of the current language.
    property AppTexts texts: null

    /// A thread was chosen ({id, title, focusRoomId, ...} as the thread list holds it).
    signal selected(var thread)
}
