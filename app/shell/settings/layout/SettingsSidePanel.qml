import QtQuick
import Dorvo.Router
import Dorvo.Shell
import Dorvo.Shell.Navigation
import Dorvo.Shell.Settings.Layout

// The settings section's folding side panel on wide windows, with the settings menu in it.
ChatSideBarSection {
    id: panel
    /// The texts of the current language.
    required property AppTexts texts
    /// The router the menu's page entries go through.
    property Router router: null
    /// The page the menu marks as current.
    property string currentPage: ""
    /// The menu.
    readonly property alias menu: settingsMenu

    objectName: "settingsSidePanel"
    type: SidebarType.Settings
    expandedWidth: 230
    title: panel.texts.settingsPageOverview
    collapseTooltip: panel.texts.sidePanelCollapse

    SettingsMenu {
        id: settingsMenu
        anchors.fill: parent
        texts: panel.texts
        router: panel.router
        currentPage: panel.currentPage
    }
}
