import QtQuick
import Dorvo.HttpImages
import Dorvo.UiKit

// The slim column at the left edge of a wide window: the logo (a new chat), the sections that
// live in the rail, and the settings button at the bottom.
Rectangle {
    id: rail

    /// The sections shown as tiles (objects of NavigationShell.tabs).
    property var tabs: []
    /// The shown section's index.
    property int currentIndex: 0
    /// The settings section (its icons; selected while it is shown).
    property var settingsTab: null

    /// A section tile was tapped.
    signal tabSelected(int index)
    /// The logo was tapped.
    signal logoTapped()
    /// The settings button was pressed.
    signal settingsPressed()

    implicitWidth: 56
    color: Theme.colors.surface

    Rectangle {
        anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
        width: 1
        color: Theme.colors.outline
    }

    Column {
        anchors { top: parent.top; topMargin: 16; left: parent.left; right: parent.right; rightMargin: 1 }

        Image {
            objectName: "railLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 32
            height: 32
            sourceSize: Qt.size(64, 64)
            source: PackagedImages.source(Qt.resolvedUrl("assets/img/launch/dorvoAILogoCircle.svg"))
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: rail.logoTapped() }
        }

        Item {
            width: parent.width
            height: 33
            Rectangle {
                anchors { left: parent.left; right: parent.right; leftMargin: 12; rightMargin: 12 }
                y: 16
                height: 1
                color: Theme.colors.outline
            }
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            Repeater {
                model: rail.tabs
                delegate: RailTab {
                    required property var modelData
                    readonly property int tabIndex: modelData.index
                    objectName: "railTab_" + modelData.index
                    iconCode: modelData.icon
                    selectedIconCode: modelData.selectedIcon
                    tooltip: modelData.tooltip !== "" ? modelData.tooltip : modelData.label
                }
                // Wired here: a delegate sees nothing outside itself.
                onItemAdded: (index, item) => {
                    item.selected = Qt.binding(() => item.tabIndex === rail.currentIndex)
                    item.tapped.connect(() => rail.tabSelected(item.tabIndex))
                }
            }
        }
    }

    ActionIconButton {
        objectName: "railSettings"
        anchors { bottom: parent.bottom; bottomMargin: 16; horizontalCenter: parent.horizontalCenter }
        anchors.horizontalCenterOffset: -0.5
        iconSize: 32
        iconCode: rail.settingsTab === null ? 0xEB20
                  : (rail.currentIndex === rail.settingsTab.index ? rail.settingsTab.selectedIcon : rail.settingsTab.icon)
        Accessible.name: rail.settingsTab !== null ? rail.settingsTab.label : ""
        onClicked: rail.settingsPressed()
    }
}
