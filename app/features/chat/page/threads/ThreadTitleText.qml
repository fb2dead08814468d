import QtQuick
import Dorvo.UiKit
import Dorvo.Shell

// Placeholder of a thread's title until it lands: the default title.
AppText {
    id: root

    /// The thread, or empty.
    property string threadId: ""
    /// The title shown while the thread has none.
    property string defaultTitle: ""
    /// The texts of the current language.
    property AppTexts texts: null

    text: root.defaultTitle
}
