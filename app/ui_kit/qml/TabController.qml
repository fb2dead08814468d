import QtQuick

// The selected tab of a tabbed form modal.
QtObject {
    /// Number of tabs.
    property int count: 1
    /// Index of the selected tab.
    property int currentIndex: 0
}
