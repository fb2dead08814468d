import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit

// The sections at the bottom of a narrow window, one equal share of the width each.
Rectangle {
    id: bar

    /// The sections offered (objects of NavigationShell.tabs).
    property var tabs: []
    /// The shown section's index.
    property int currentIndex: 0

    /// A section was chosen.
    signal tabSelected(int index)

    implicitHeight: 71
    color: Theme.colors.surface

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 0.5
        color: Theme.colors.outline
        z: 1
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Repeater {
            model: bar.tabs
            delegate: Item {
                id: destination
                required property var modelData
                readonly property int tabIndex: modelData.index
                property bool selected: false
                signal tapped()
                objectName: "bottomBarTab_" + modelData.index
                Layout.fillWidth: true
                Layout.fillHeight: true
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label

                Icon {
                    anchors.centerIn: parent
                    code: destination.selected ? destination.modelData.selectedIcon : destination.modelData.icon
                    size: 28
                    color: Theme.colors.textPrimary
                }
                TapHandler { onTapped: destination.tapped() }
            }
            // Wired here: a delegate sees nothing outside itself.
            onItemAdded: (index, item) => {
                item.selected = Qt.binding(() => item.tabIndex === bar.currentIndex)
                item.tapped.connect(() => bar.tabSelected(item.tabIndex))
            }
        }
    }
}
