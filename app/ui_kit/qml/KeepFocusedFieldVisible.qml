import QtQuick
import Dorvo.UiKit.Base

// Keeps the focused field of its content above a reserved bottom band of the scroll view
// around it (the sheet's action bar), after a quiet period and never while the user scrolls.
Item {
    id: root
    /// Pixels kept free at the bottom of the scroll view.
    property alias bottomInset: keeper.bottomInset
    /// Milliseconds after creation during which nothing scrolls.
    property alias quietPeriod: keeper.quietPeriod
    /// The keeper (for reporting scrolling of inner scroll views).
    readonly property alias keeper: keeper
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.implicitHeight

    Column {
        id: holder
        width: root.width
    }
    FocusedFieldKeeper {
        id: keeper
        container: root
    }
}
