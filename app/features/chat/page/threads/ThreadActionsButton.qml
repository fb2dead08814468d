import QtQuick
import Dorvo.UiKit
import Dorvo.Shell

// Placeholder of a thread's actions button until it lands: nothing.
Item {
    id: root

    /// The thread whose actions the button offers.
    property string threadId: ""
    /// Where the menu opens ("" picks by the space around the button).
    property string placement: ""
    /// The texts of the current language.
    property AppTexts texts: null
}
