import QtQuick
import QtTest
import Dorvo.UiKit
import Dorvo.Shell.Routing
import Dorvo.Shell.Settings.Layout
import Dorvo.Test.Settings

Item {
    id: host
    width: 800
    height: 900

    SettingsBench { id: bench }

    Component {
        id: viewComponent
        AppRouterView {
            anchors.fill: parent
            router: bench.router
            texts: bench.texts
        }
    }

    TestCase {
        name: "SettingsLayoutNarrow"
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

        // The settings layout of a narrow window on `location`, as an administrator, in English.
        function showLayout(location) {
            bench.start({ role: "ADMIN", language: "en", width: 800 })
            const view = createTemporaryObject(viewComponent, host)
            verify(view)
            bench.go(location)
            const layout = findByName(view, "settingsShell")
            verify(layout, "settingsShell")
            tryVerify(() => polished(view))
            compare(host.Window.width, 800)
            verify(layout.narrow)
            return layout
        }

        function test_overviewIsTheMenuWithoutAWayBack() {
            const layout = showLayout("/settings")
            compare(layout.sidePanel, null)
            verify(!findByName(layout, "settingsHeader").visible)
            const bar = findByName(layout, "settingsTopBar")
            verify(bar.visible)
            compare(bar.height, 56)
            verify(!findByName(bar, "settingsBack").visible)
            const title = findByName(bar, "settingsTopBarTitle")
            compare(title.text, "Settings")
            compare(title.mapToItem(bar, 0, 0).x, 32)

            const page = findByName(layout.currentPage, "settingsMenuPage")
            verify(page)
            const menu = findByName(page, "settingsMenu")
            // Wider margins, a chevron on each page entry and none marked.
            const personal = findByName(menu, "menuTile_personal")
            compare(personal.mapToItem(menu, 0, 0).x, 20)
            compare(personal.width, menu.width - 40)
            for (const name of ["personal", "preferences", "people", "teamspaces", "subscription"]) {
                const tile = findByName(menu, "menuTile_" + name)
                compare(tile.trailingIcon, 0xEA61, name)
                verify(!tile.selected, name)
            }
            compare(findByName(menu, "menuTile_support").trailingIcon, 0xEA99)
            compare(findByName(menu, "menuTile_getMobileApp").trailingIcon, 0)
        }

        function test_pageHasATopBarWithTheWayBack() {
            const layout = showLayout("/settings")
            const menu = findByName(layout.currentPage, "settingsMenu")
            mouseClick(findByName(menu, "menuTile_preferences"))
            compare(bench.location(), "/settings/preferences")
            const bar = findByName(layout, "settingsTopBar")
            const back = findByName(bar, "settingsBack")
            tryVerify(() => back.visible)
            const title = findByName(bar, "settingsTopBarTitle")
            compare(title.text, "Preferences")
            // Back button, rule, 12, icon, 8, title.
            tryVerify(() => polished(layout))
            compare(title.mapToItem(bar, 0, 0).x, 56 + 1 + 12 + 24 + 8)
            tryVerify(() => layout.currentPage.objectName === "preferencesSettings")

            mouseClick(back)
            compare(bench.location(), "/settings")
            tryVerify(() => !back.visible)
            compare(title.text, "Settings")
            tryVerify(() => polished(layout))
            compare(title.mapToItem(bar, 0, 0).x, 32)
        }

        function test_tabsSitUnderTheTopBar() {
            const layout = showLayout("/settings/people")
            tryVerify(() => layout.tabController !== null)
            tryVerify(() => polished(layout))
            const tabs = findByName(layout, "settingsTopBarTabs")
            verify(tabs.visible)
            compare(tabs.count, 2)
            compare(tabs.mapToItem(layout, 0, 0).y, 56)
            verify(!findByName(layout, "settingsHeaderTabs").visible)
            // The page starts under the tabs.
            compare(layout.currentPage.mapToItem(layout, 0, 0).y, 56 + tabs.height)
            // The first tab's label starts 12 in.
            const first = findByName(tabs, "settingsTab_0")
            verify(first.checked)
            compare(first.leftPadding, 12)
            compare(first.rightPadding, 12)
        }
    }
}
