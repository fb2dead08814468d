import QtQuick
import Dorvo.UiKit
import Dorvo.Shell

// Placeholder of the thread's sources side panel until it lands: closed.
Item {
    id: root

    /// The thread whose open sources the panel shows.
    property string threadId: ""
    /// The texts of the current language.
    property AppTexts texts: null

    implicitWidth: 0
}
