import QtQuick
import QtTest
import Dorvo.UiKit
import Dorvo.Shell.Routing
import Dorvo.Shell.Settings.Layout
import Dorvo.Test.Settings

Item {
    id: host
    width: 1300
    height: 800

    SettingsBench { id: bench }

    Component {
        id: viewComponent
        AppRouterView {
            anchors.fill: parent
            router: bench.router
            texts: bench.texts
        }
    }

    Component {
        id: controllerHolder
        SettingsTabControllerHandle {}
    }

    TestCase {
        name: "SettingsLayout"
        when: windowShown

        function findByName(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const children = item.children || []
            for (let i = 0; i < children.length; ++i) {
                const found = findByName(children[i], name)
                if (found)
                    return found
            }
            return null
        }

        // True once no item under `item` waits for its layout (views lay out on the next frame).
        function polished(item) {
            if (!item)
                return true
            if (isPolishScheduled(item))
                return false
            const children = item.children || []
            for (let i = 0; i < children.length; ++i) {
                if (!polished(children[i]))
                    return false
            }
            return true
        }

        // The settings layout on `location`, signed in as an administrator, in English.
        function showLayout(location) {
            bench.start({ role: "ADMIN", language: "en" })
            const view = createTemporaryObject(viewComponent, host)
            verify(view)
            bench.go(location)
            const layout = findByName(view, "settingsShell")
            verify(layout, "settingsShell")
            tryVerify(() => polished(view))
            return layout
        }

        function cleanup() {
            for (const sheet of Modals.openSheets.slice())
                sheet.closeWith(undefined)
            tryVerify(() => Modals.openSheets.length === 0)
        }

        function test_wideOverviewShowsThePersonalPageWithPersonalSelected() {
            const layout = showLayout("/settings")
            compare(layout.page, "settingsOverview")
            compare(layout.shownPage, "personal")
            verify(!layout.narrow)
            // The branch of "/settings" shows the personal page on a wide window.
            tryVerify(() => findByName(layout.currentPage, "personalSettings") !== null)
            verify(findByName(layout.currentPage, "personalSettings").visible)

            const panel = layout.sidePanel
            verify(panel)
            compare(panel.width, 230)
            compare(panel.title, "Settings")
            const menu = panel.menu
            verify(findByName(menu, "menuTile_personal").selected)
            for (const other of ["preferences", "people", "teamspaces", "subscription"])
                verify(!findByName(menu, "menuTile_" + other).selected, other)
            compare(findByName(layout, "settingsHeaderTitle").text, "Personal")
            compare(findByName(layout, "settingsHeaderIcon").code, SettingsPages.icon("personal"))
            verify(!findByName(layout, "settingsTopBar").visible)
            verify(!findByName(layout, "settingsExpand").visible)
        }

        function test_menuEntriesGoToTheirPagesAndMarkThem() {
            const layout = showLayout("/settings/personal")
            const menu = layout.sidePanel.menu
            mouseClick(findByName(menu, "menuTile_preferences"))
            compare(bench.location(), "/settings/preferences")
            tryCompare(findByName(layout, "settingsHeaderTitle"), "text", "Preferences")
            verify(findByName(menu, "menuTile_preferences").selected)
            verify(!findByName(menu, "menuTile_personal").selected)
            tryVerify(() => layout.currentPage && layout.currentPage.objectName === "preferencesSettings")
            verify(findByName(layout.currentPage, "preferencesPage"))

            tryVerify(() => polished(layout))
            mouseClick(findByName(menu, "menuTile_teamspaces"))
            compare(bench.location(), "/settings/teamspaces")
            tryCompare(findByName(layout, "settingsHeaderTitle"), "text", "Teamspaces")
        }

        function test_collapsedPanelOffersExpandInTheHeader() {
            const layout = showLayout("/settings/personal")
            const panel = layout.sidePanel
            const header = findByName(layout, "settingsHeader")
            compare(header.sidePadding, 24)
            const expand = findByName(layout, "settingsExpand")
            verify(!expand.visible)

            mouseClick(findByName(panel, "collapseSidePanel"))
            tryCompare(panel, "width", 0)
            verify(!layout.panelExpanded)
            verify(expand.visible)
            compare(expand.tooltip, "Expand")
            compare(header.sidePadding, 20)
            // The page takes the room the panel left.
            tryCompare(layout.currentPage, "width", layout.width)

            mouseClick(expand)
            tryCompare(panel, "width", 230)
            tryVerify(() => panel.contentShown)
            verify(layout.panelExpanded)
            verify(!expand.visible)
            compare(header.sidePadding, 24)
        }

        function test_peoplePageHasTwoTabsAndSharesItsController() {
            const layout = showLayout("/settings/people")
            tryVerify(() => layout.tabController !== null)
            compare(layout.tabController.count, 2)
            compare(layout.tabLabels, ["Members", "Groups"])
            const bar = findByName(layout, "settingsHeaderTabs")
            verify(bar.visible)
            compare(bar.count, 2)
            // No border of its own under a header with tabs: the tab bar closes it.
            compare(findByName(layout, "settingsHeaderTitle").text, "People")

            // The page reads the layout's controller from the app's state after the frame.
            const holder = createTemporaryObject(controllerHolder, host, { page: "people" })
            tryVerify(() => holder.notifier !== null && holder.notifier.controller === layout.tabController)

            tryVerify(() => polished(layout))
            // The first tab is marked from the start.
            verify(findByName(bar, "settingsTab_0").checked)
            verify(!findByName(bar, "settingsTab_1").checked)
            mouseClick(findByName(bar, "settingsTab_1"))
            compare(layout.tabController.currentIndex, 1)
            compare(holder.notifier.controller.currentIndex, 1)
            verify(findByName(bar, "settingsTab_1").checked)
            // The page switching tabs moves the bar too.
            holder.notifier.controller.currentIndex = 0
            verify(findByName(bar, "settingsTab_0").checked)

            // A rebuild of the same page keeps the controller.
            const controller = layout.tabController
            bench.go("/settings/people?again=1")
            compare(layout.tabController, controller)

            bench.go("/settings/personal")
            tryVerify(() => layout.tabController === null)
            tryVerify(() => holder.notifier.controller === null)
            verify(!bar.visible)

            // Back again: a new controller, starting on the first tab.
            bench.go("/settings/people")
            tryVerify(() => layout.tabController !== null)
            verify(layout.tabController !== controller)
            compare(layout.tabController.currentIndex, 0)
            tryVerify(() => holder.notifier.controller === layout.tabController)
            tryVerify(() => polished(layout))
            verify(bar.visible)
            verify(findByName(bar, "settingsTab_0").checked)
        }

        function test_pagesWithoutTabsHaveNoController_data() {
            return [
                { tag: "personal", location: "/settings/personal" },
                { tag: "preferences", location: "/settings/preferences" },
                { tag: "teamspaces", location: "/settings/teamspaces" },
                { tag: "subscription", location: "/settings/subscription" }
            ]
        }

        function test_pagesWithoutTabsHaveNoController(data) {
            const layout = showLayout(data.location)
            compare(layout.page, data.tag)
            compare(layout.tabController, null)
            verify(!findByName(layout, "settingsHeaderTabs").visible)
            const holder = createTemporaryObject(controllerHolder, host, { page: data.tag })
            wait(0)
            verify(holder.notifier !== null)
            compare(holder.notifier.controller, null)
        }

        function test_germanLabels() {
            bench.start({ role: "ADMIN", language: "de" })
            const view = createTemporaryObject(viewComponent, host)
            bench.go("/settings/people")
            const layout = findByName(view, "settingsShell")
            compare(findByName(layout, "settingsHeaderTitle").text, "Personen")
            tryCompare(layout, "tabLabels", ["Mitglieder", "Gruppen"])
            compare(layout.sidePanel.title, "Einstellungen")
            compare(findByName(layout.sidePanel.menu, "menuHeader_company").text, "Organisation")
        }
    }
}
