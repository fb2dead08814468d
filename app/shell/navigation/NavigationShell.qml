import QtQuick
import Dorvo.UiKit
import Dorvo.Router
import Dorvo.Shell
import Dorvo.Shell.Navigation

// The frame around every signed-in screen: the sections in a rail at the left edge of a wide
// window or in a bar at the bottom of a narrow one, and the page of the shown section.
Rectangle {
    id: shell

    /// The shell route's page map (branchIndex, branches, view).
    property var route: null
    /// The texts of the current language (the router view's).
    property AppTexts texts: shell.route !== null && shell.route.view ? shell.route.view.texts : null
    /// The window's width decides between rail and bottom bar.
    property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool narrow: Theme.isTabletOrSmaller(shell.windowWidth)
    /// The shown section: 0 Chat, 1 Knowledge, 2 Settings, 3 developer.
    readonly property int currentIndex: shell.route !== null ? shell.route.branchIndex : 0
    /// What a tap on a section does, and the scroll view a second tap scrolls.
    readonly property NavigationShellController controller: shellController
    /// The item of the shown section's top page.
    readonly property Item currentPage: outlet.currentItem

    /// The sections in branch order: label, tooltip (empty: the label), icon and selected icon,
    /// kept out of the rail, offered to developers only (reached by going to "/dev" directly).
    readonly property var tabs: [
        { index: 0, label: shell.texts ? shell.texts.navChat : "", tooltip: "",
          icon: 0xEAEC, selectedIcon: 0x1009F, notInRail: false, developerOnly: false },
        { index: 1, label: shell.texts ? shell.texts.navKnowledge : "",
          tooltip: shell.texts ? shell.texts.navKnowledgeTooltip : "",
          icon: 0xEA39, selectedIcon: 0xFA87, notInRail: false, developerOnly: false },
        { index: 2, label: shell.texts ? shell.texts.navSettings : "", tooltip: "",
          icon: 0xEB20, selectedIcon: 0xF69E, notInRail: true, developerOnly: false },
        { index: 3, label: shell.texts ? shell.texts.navDeveloper : "",
          tooltip: shell.texts ? shell.texts.navDeveloperTooltip : "",
          icon: 0xEA77, selectedIcon: 0xEA77, notInRail: true, developerOnly: true }
    ]

    objectName: "navigationShell"
    color: Theme.colors.surface

    NavigationShellController {
        id: shellController
        currentIndex: shell.currentIndex
        narrow: shell.narrow
    }

    NavigationRail {
        id: rail
        objectName: "navigationRail"
        visible: !shell.narrow
        width: shell.narrow ? 0 : implicitWidth
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        tabs: shell.tabs.filter(tab => !tab.notInRail && !tab.developerOnly)
        currentIndex: shell.currentIndex
        settingsTab: shell.tabs[2]
        onTabSelected: index => shellController.onShellTabSelected(index)
        onLogoTapped: shellController.goToNewChat()
        onSettingsPressed: shellController.goToSettings()
    }

    ShellOutlet {
        id: outlet
        anchors {
            left: rail.visible ? rail.right : parent.left
            right: parent.right
            top: parent.top
            bottom: bottomBar.visible ? bottomBar.top : parent.bottom
        }
        route: shell.route
    }

    // Built only for a narrow window.
    Loader {
        id: bottomBar
        objectName: "navigationBottomBar"
        active: shell.narrow
        visible: shell.narrow
        height: shell.narrow ? implicitHeight : 0
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        source: "NavigationBottomBar.qml"
        onLoaded: {
            item.tabs = Qt.binding(() => shell.tabs.filter(tab => !tab.developerOnly))
            item.currentIndex = Qt.binding(() => shell.currentIndex)
            item.tabSelected.connect(index => shellController.onShellTabSelected(index))
        }
    }
}
