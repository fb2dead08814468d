import QtQuick
import Dorvo.UiKit
import Dorvo.Shell

// Placeholder of the recent focus rooms until they land: empty.
Item {
    id: root

    /// The highlighted room's id, or empty.
    property string selectedId: ""
    /// How many rooms the list shows.
    property int count: 2
    /// The texts of the current language.
    property AppTexts texts: null
}
