import QtQuick
import QtTest
import Dorvo.Shell.Navigation
import Dorvo.Shell.Navigation.Testing

Item {
    id: host
    width: 1300
    height: 800

    NavigationFixture { id: fixture }

    Component {
        id: viewComponent
        RouterHost {
            anchors.fill: parent
            router: fixture.router
            texts: fixture.texts
        }
    }

    SignalSpy { id: chatReloadSpy; signalName: "chatListsReloadRequested" }
    SignalSpy { id: spacesReloadSpy; signalName: "knowledgeSpacesReloadRequested" }

    TestCase {
        name: "NavigationShell"
        when: windowShown

        function findByName(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findByName(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        // The innermost page shown (through the settings shell).
        function pageOf(shell) {
            let page = shell.currentPage
            while (page && page.branchItem !== undefined)
                page = page.branchItem
            return page
        }

        // The shell at `width` on `location`, with its controller's signals spied on.
        function showShell(width, location) {
            fixture.start(width)
            const view = createTemporaryObject(viewComponent, host)
            verify(view)
            fixture.go(location)
            const shell = view.currentItem
            compare(shell.objectName, "navigationShell")
            shell.windowWidth = width
            chatReloadSpy.clear()
            chatReloadSpy.target = shell.controller
            spacesReloadSpy.clear()
            spacesReloadSpy.target = shell.controller
            return shell
        }

        // Taps a section where the shell offers it: the rail on wide windows, the bar on narrow.
        function tapSection(shell, index) {
            const name = (shell.narrow ? "bottomBarTab_" : "railTab_") + index
            const tab = findByName(shell, name)
            verify(tab, name)
            verify(tab.visible)
            // The bottom bar is built when the window turns narrow: its row is laid out a moment later.
            waitForItemPolished(tab.parent)
            mouseClick(tab)
        }

        function test_railOnWideBottomBarOnNarrow_data() {
            return [
                { tag: "desktop", width: 1300, rail: true, offered: [0, 1] },
                { tag: "just above the tablet end", width: 1001, rail: true, offered: [0, 1] },
                { tag: "tablet end", width: 1000, rail: false, offered: [0, 1, 2] },
                { tag: "mobile", width: 420, rail: false, offered: [0, 1, 2] }
            ]
        }

        function test_railOnWideBottomBarOnNarrow(data) {
            const shell = showShell(data.width, "/knowledge")
            const rail = findByName(shell, "navigationRail")
            const bar = findByName(shell, "navigationBottomBar")
            compare(rail.visible, data.rail)
            compare(bar.visible, !data.rail)
            const prefix = data.rail ? "railTab_" : "bottomBarTab_"
            for (let index = 0; index < 4; ++index)
                compare(findByName(shell, prefix + index) !== null, data.offered.indexOf(index) >= 0, prefix + index)
            // The settings button stands at the rail's foot instead of a tile.
            compare(findByName(shell, "railSettings").visible, data.rail)

            // The page takes the rest of the window.
            const page = shell.currentPage
            compare(page.objectName, "knowledge")
            const origin = page.mapToItem(shell, 0, 0)
            if (data.rail) {
                compare(origin.x, 56)
                compare(page.width, shell.width - 56)
                compare(page.height, shell.height)
            } else {
                compare(origin.x, 0)
                compare(page.width, shell.width)
                compare(page.height, shell.height - 71)
            }
        }

        function test_tapOnAnotherSectionGoesThere_data() {
            return [
                { tag: "chat to knowledge, nothing opened there", width: 1300, from: "/chat?id=t1", tap: 1,
                  expected: "/knowledge" },
                { tag: "chat to knowledge, a folder open there", width: 1300, folder: "f1", from: "/chat", tap: 1,
                  expected: "/knowledge?id=f1" },
                { tag: "chat to knowledge, the personal space open there", width: 1300, folder: "personal-space",
                  from: "/chat", tap: 1, expected: "/knowledge" },
                { tag: "knowledge to chat", width: 1300, from: "/knowledge?id=f1", tap: 0, expected: "/chat" },
                { tag: "narrow: chat to settings", width: 800, from: "/", tap: 2, expected: "/settings" },
                { tag: "narrow: settings to chat", width: 800, from: "/settings/personal", tap: 0, expected: "/chat" }
            ]
        }

        function test_tapOnAnotherSectionGoesThere(data) {
            fixture.start(data.width)
            const view = createTemporaryObject(viewComponent, host)
            if (data.folder !== undefined)
                fixture.go("/knowledge" + (data.folder === "personal-space" ? "" : "?id=" + data.folder))
            fixture.go(data.from)
            const shell = view.currentItem
            shell.windowWidth = data.width
            chatReloadSpy.clear()
            chatReloadSpy.target = shell.controller
            tapSection(shell, data.tap)
            compare(fixture.router.location, data.expected)
            compare(chatReloadSpy.count, 0)
            compare(fixture.chatListsReloads(), 0)
        }

        function test_secondTapOnChat_data() {
            return [
                { tag: "wide: a new chat", width: 1300, expected: "/chat" },
                { tag: "narrow: the side-bar page", width: 800, expected: "/" }
            ]
        }

        function test_secondTapOnChat(data) {
            const shell = showShell(data.width, "/chat?id=t1")
            compare(shell.currentIndex, 0)
            tapSection(shell, 0)
            compare(fixture.router.location, data.expected)
            compare(chatReloadSpy.count, 1)
            compare(fixture.chatListsReloads(), 1)
            compare(spacesReloadSpy.count, 0)
            if (data.expected === "/")
                tryVerify(() => shell.currentPage.objectName === "sideBarPage")
        }

        function test_secondTapOnKnowledgeNarrowOpensTheRoot() {
            const shell = showShell(800, "/knowledge?id=a")
            compare(fixture.knowledgeHistory(), ["a"])
            tapSection(shell, 1)
            compare(fixture.router.location, "/knowledge")
            compare(fixture.knowledgeHistory(), ["a", "personal-space"])
            compare(fixture.knowledgeIndex(), 1)
            compare(spacesReloadSpy.count, 0)
        }

        function test_secondTapOnKnowledgeWideReloadsSpacesAndPops() {
            const shell = showShell(1300, "/knowledge?id=a")
            fixture.go("/knowledge/tools")
            compare(shell.currentPage.objectName, "knowledgeTools")
            tapSection(shell, 1)
            compare(spacesReloadSpy.count, 1)
            compare(fixture.knowledgeSpacesReloads(), 1)
            // Nothing scrolls on the tools page: the second tap pops it.
            compare(fixture.router.location, "/knowledge")
            compare(shell.currentPage.objectName, "knowledge")
            // On the section's root there is nothing to pop: the location stays.
            tapSection(shell, 1)
            compare(fixture.router.location, "/knowledge")
            compare(fixture.knowledgeSpacesReloads(), 2)
        }

        function test_secondTapOnSettingsScrollsToTopThenGoesToSettings() {
            const shell = showShell(800, "/settings/personal")
            const page = pageOf(shell)
            compare(page.objectName, "personalSettings")
            verify(fixture.logMessages().indexOf("Creating scroll controller for /settings/personal") >= 0)
            page.contentY = 900
            tryCompare(shell.controller.primaryScrollController, "positionCount", 1)

            tapSection(shell, 2)
            verify(fixture.logMessages().indexOf("Scrolling to top") >= 0)
            compare(fixture.router.location, "/settings/personal")
            verify(page.contentY > 0)  // it animates
            tryCompare(page, "contentY", 0, 1000)

            // At the top, with nothing to pop: the settings overview.
            tapSection(shell, 2)
            compare(fixture.router.location, "/settings")
            // Again on the overview: it stays there.
            tapSection(shell, 2)
            compare(fixture.router.location, "/settings")
        }

        function test_scrollViewOfAnotherPageOrUnregisteredIsNotScrolled() {
            const shell = showShell(800, "/settings/personal")
            const personal = pageOf(shell)
            personal.contentY = 700
            tryCompare(shell.controller.primaryScrollController, "positionCount", 1)

            fixture.go("/settings/preferences")
            const preferences = pageOf(shell)
            compare(preferences.objectName, "preferencesSettings")
            preferences.contentY = 700
            tryCompare(shell.controller.primaryScrollController, "positionCount", 0)

            tapSection(shell, 2)
            compare(fixture.router.location, "/settings")
            compare(preferences.contentY, 700)
            compare(personal.contentY, 700)
        }

        function test_railLogoStartsANewChatAndTheSettingsButtonOpensSettings() {
            const shell = showShell(1300, "/knowledge?id=a")
            mouseClick(findByName(shell, "railSettings"))
            compare(fixture.router.location, "/settings")
            compare(shell.currentIndex, 2)
            mouseClick(findByName(shell, "railLogo"))
            compare(fixture.router.location, "/chat")
            compare(shell.currentIndex, 0)
            compare(chatReloadSpy.count, 0)
        }
    }
}
