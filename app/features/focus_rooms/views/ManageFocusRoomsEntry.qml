import QtQuick
import Dorvo.UiKit
import Dorvo.Shell

// Placeholder of the manage focus rooms entry until it lands: nothing.
Item {
    id: root

    /// True while the focus rooms page is the current page.
    property bool selected: false
    /// The texts of the current language.
    property AppTexts texts: null
}
