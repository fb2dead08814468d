import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Router
import Dorvo.Shell
import Dorvo.Shell.Navigation
import Dorvo.Shell.Settings.Layout

// The settings section around the chosen settings page. On a wide window the settings menu sits
// in the section's folding side panel and the page fills the rest under a header with its icon
// and label; on a narrow window the page has a top bar with a way back to the menu. A page with
// tabs gets their bar and one tab controller, which the page reads from the app's state.
Rectangle {
    id: layout

    /// The settings shell route's page map (location, branches, view).
    property var route: null
    /// The texts of the current language (the router view's).
    property AppTexts texts: layout.route !== null && layout.route.view ? layout.route.view.texts : null
    /// The window's width decides between the two layouts.
    property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool narrow: Theme.isTabletOrSmaller(layout.windowWidth)
    readonly property Router router: layout.route !== null && layout.route.view ? layout.route.view.router : null
    /// The page of the current location, by its value name ("people").
    readonly property string page: layout.route !== null ? SettingsPages.fromLocation(layout.route.location) : "settingsOverview"
    /// The page the layout presents: on a wide window "/settings" shows the personal page.
    readonly property string shownPage: !layout.narrow && layout.page === "settingsOverview" ? "personal" : layout.page
    readonly property string pageLabel: layout.texts ? layout.texts[SettingsPages.labelKey(layout.shownPage)] : ""
    readonly property int pageIcon: SettingsPages.icon(layout.shownPage)
    /// The tab controller of the page's tabs, or null for a page without tabs.
    property TabController tabController: null
    // The tabs the controller was made for.
    property int tabGeneration: -1
    readonly property bool hasTabs: layout.tabController !== null
    /// The tab labels in the current language.
    readonly property var tabLabels: {
        void tabs.generation
        void (layout.texts ? layout.texts.localeName : "")
        return tabs.labels(layout.texts)
    }
    /// Whether the settings side panel is open.
    readonly property bool panelExpanded: expandedHandle.notifier !== null && expandedHandle.notifier.expanded
    /// The side panel (null on narrow windows).
    readonly property Item sidePanel: panelLoader.item
    /// The item of the shown settings page.
    readonly property Item currentPage: outlet.currentItem

    objectName: "settingsShell"
    color: Theme.colors.surface

    SidePanelExpandedHandle {
        id: expandedHandle
        type: SidebarType.Settings
    }
    SettingsTabsHandle {
        id: tabs
        page: layout.page
        onGenerationChanged: layout.renewTabController()
    }
    SettingsTabControllerHandle {
        id: controllerHandle
        page: layout.page
        onNotifierChanged: layout.storeTabControllerLater()
    }
    Component {
        id: tabControllerComponent
        TabController {}
    }
    Timer {
        id: storeTimer
        interval: 0
        onTriggered: layout.storeTabController()
    }

    onTabControllerChanged: storeTabControllerLater()
    onPageChanged: storeTabControllerLater()
    Component.onCompleted: renewTabController()
    Component.onDestruction: {
        if (layout.tabController)
            layout.tabController.destroy()
    }

    /// One tab controller for as long as the page's tabs stay the same; none without tabs.
    function renewTabController() {
        if (tabs.generation === layout.tabGeneration)
            return
        layout.tabGeneration = tabs.generation
        const previous = layout.tabController
        layout.tabController = tabs.count > 0 ? tabControllerComponent.createObject(layout, { count: tabs.count }) : null
        if (previous)
            previous.destroy()
    }

    // The page reads its controller from the app's state; it is stored once the frame that
    // changed it is done.
    function storeTabControllerLater() {
        storeTimer.restart()
    }
    function storeTabController() {
        if (controllerHandle.notifier)
            controllerHandle.notifier.setController(layout.tabController)
    }

    /// Back to the settings menu (narrow windows).
    function goBack() {
        if (layout.router)
            layout.router.go(SettingsPages.path("settingsOverview"))
    }

    // Wide: the side panel with the menu.
    Loader {
        id: panelLoader
        objectName: "settingsSidePanelSlot"
        active: !layout.narrow
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        // qmllint disable unqualified
        sourceComponent: SettingsSidePanel {
            texts: layout.texts
            router: layout.router
            currentPage: layout.shownPage
        }
        // qmllint enable unqualified
    }

    // Wide: the header above the page.
    Item {
        id: header
        objectName: "settingsHeader"
        visible: !layout.narrow
        anchors { left: panelLoader.right; right: parent.right; top: parent.top }
        height: visible ? implicitHeight : 0
        implicitHeight: 16 + headerColumn.implicitHeight + (layout.hasTabs ? 0 : 16)
        readonly property real sidePadding: layout.panelExpanded ? 24 : 20

        ColumnLayout {
            id: headerColumn
            anchors {
                left: parent.left; right: parent.right; top: parent.top
                topMargin: 16; leftMargin: header.sidePadding; rightMargin: header.sidePadding
            }
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                ActionIconButton {
                    objectName: "settingsExpand"
                    visible: !layout.panelExpanded
                    iconCode: 0xF005
                    iconColor: Theme.colors.textSecondary
                    tooltip: layout.texts ? layout.texts.settingsExpand : ""
                    onClicked: {
                        if (expandedHandle.notifier)
                            expandedHandle.notifier.expand()
                    }
                }
                Rectangle {
                    visible: !layout.panelExpanded
                    implicitWidth: 1
                    implicitHeight: 20
                    color: Theme.colors.outline
                }
                Icon {
                    objectName: "settingsHeaderIcon"
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    code: layout.pageIcon
                    size: 24
                }
                AppText {
                    objectName: "settingsHeaderTitle"
                    Layout.fillWidth: true
                    text: layout.pageLabel
                    textStyle: Theme.text.heading18
                    maximumLineCount: 1
                }
            }
            SettingsTabBar {
                objectName: "settingsHeaderTabs"
                visible: layout.hasTabs
                Layout.fillWidth: true
                controller: layout.tabController
                labels: layout.hasTabs ? layout.tabLabels : []
            }
        }
        Rectangle {
            visible: !layout.hasTabs
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 1
            color: Theme.colors.outline
        }
    }

    // Narrow: the top bar, with the way back to the menu on every page but the menu itself.
    Item {
        id: topBar
        objectName: "settingsTopBar"
        visible: layout.narrow
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: visible ? 56 : 0
        readonly property bool hasBack: layout.page !== "settingsOverview"

        Item {
            id: backSlot
            visible: topBar.hasBack
            width: topBar.hasBack ? 56 : 0
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
            ActionIconButton {
                objectName: "settingsBack"
                anchors.centerIn: parent
                iconCode: 0xEA19
                tooltip: layout.texts ? layout.texts.back : ""
                onClicked: layout.goBack()
            }
        }
        RowLayout {
            anchors {
                left: backSlot.right; right: parent.right; verticalCenter: parent.verticalCenter
                leftMargin: topBar.hasBack ? 0 : 32; rightMargin: 16
            }
            spacing: 0
            Rectangle {
                visible: topBar.hasBack
                implicitWidth: 1
                implicitHeight: 20
                color: Theme.colors.outline
            }
            Item { visible: topBar.hasBack; implicitWidth: 12 }
            Icon {
                visible: topBar.hasBack
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                code: layout.pageIcon
                size: 24
            }
            Item { visible: topBar.hasBack; implicitWidth: 8 }
            AppText {
                objectName: "settingsTopBarTitle"
                Layout.fillWidth: true
                text: layout.pageLabel
                textStyle: Theme.text.heading18
                maximumLineCount: 1
            }
        }
    }
    SettingsTabBar {
        id: narrowTabs
        objectName: "settingsTopBarTabs"
        visible: layout.narrow && layout.hasTabs
        anchors { left: parent.left; right: parent.right; top: topBar.bottom }
        height: visible ? implicitHeight : 0
        controller: layout.tabController
        labels: layout.hasTabs ? layout.tabLabels : []
    }

    ShellOutlet {
        id: outlet
        anchors {
            left: panelLoader.right
            right: parent.right
            top: layout.narrow ? narrowTabs.bottom : header.bottom
            bottom: parent.bottom
        }
        route: layout.route
    }
}
