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
        id: layoutComponent
        ChatSectionLayout {
            anchors.fill: parent
            texts: fixture.texts
            Item {
                objectName: "page"
                anchors.fill: parent
            }
        }
    }

    Component {
        id: routePageComponent
        ChatSectionRoutePage {
            anchors.fill: parent
            narrowChatPage: Item { objectName: "narrowChat" }
            wideChatPage: Item { objectName: "wideChat" }
            focusRoomsPage: Item { objectName: "focusRoomsScreen" }
        }
    }

    Component {
        id: sideBarComponent
        SideBarPage {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "ChatSection"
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

        function init() {
            fixture.start(1300)
        }

        function test_sidePanelBesidePageOnlyOnWideWindows_data() {
            return [
                { tag: "mobile", width: 500, panel: false },
                { tag: "tablet end", width: 1000, panel: false },
                { tag: "just above the tablet end", width: 1001, panel: true },
                { tag: "desktop", width: 1600, panel: true }
            ]
        }

        function test_sidePanelBesidePageOnlyOnWideWindows(data) {
            const layout = createTemporaryObject(layoutComponent, host, { windowWidth: data.width })
            const page = findByName(layout, "page")
            compare(layout.sidePanel !== null, data.panel)
            const origin = page.mapToItem(layout, 0, 0)
            if (data.panel) {
                compare(layout.sidePanel.width, 220)
                compare(layout.sidePanel.height, layout.height)
                compare(origin.x, 220)
                compare(page.width, layout.width - 220)
            } else {
                compare(origin.x, 0)
                compare(page.width, layout.width)
            }
            compare(page.height, layout.height)

            // Crossing the breakpoint swaps the layouts.
            layout.windowWidth = data.panel ? 1000 : 1001
            compare(layout.sidePanel !== null, !data.panel)
        }

        function test_routeGivesSelectedIdFlagAndPage_data() {
            return [
                { tag: "thread", route: { name: "chat", params: {}, query: { id: "t1" } },
                  selected: "t1", flag: false, wide: "wideChat", narrow: "narrowChat" },
                { tag: "new chat", route: { name: "chat", params: {}, query: {} },
                  selected: "", flag: false, wide: "wideChat", narrow: "narrowChat" },
                { tag: "new chat in a focus room", route: { name: "focusRoomChat", params: { frId: "r1" }, query: {} },
                  selected: "r1", flag: false, wide: "wideChat", narrow: "narrowChat" },
                { tag: "thread of a focus room", route: { name: "focusRoomChat", params: { frId: "r1" }, query: { id: "t2" } },
                  selected: "t2", flag: false, wide: "wideChat", narrow: "narrowChat" },
                { tag: "focus rooms", route: { name: "focusRooms", params: {}, query: {} },
                  selected: "", flag: true, wide: "focusRoomsScreen", narrow: "focusRoomsScreen" },
                { tag: "new focus room", route: { name: "newFocusRoom", params: {}, query: { name: "x" } },
                  selected: "", flag: true, wide: "focusRoomsScreen", narrow: "focusRoomsScreen" },
                { tag: "chat tools (slot still empty)", route: { name: "chatTools", params: {}, query: {} },
                  selected: "", flag: false, wide: "", narrow: "" }
            ]
        }

        function test_routeGivesSelectedIdFlagAndPage(data) {
            const page = createTemporaryObject(routePageComponent, host, { windowWidth: 1300, route: data.route })
            const layout = findByName(page, "chatSectionLayout")
            compare(layout.selectedId, data.selected)
            compare(layout.focusRoomsPageShown, data.flag)
            compare(layout.sidePanel.selectedId, data.selected)
            compare(layout.sidePanel.focusRoomsPageShown, data.flag)
            const slot = findByName(page, "chatSectionPageSlot")
            compare(slot.item ? slot.item.objectName : "", data.wide)

            page.windowWidth = 1000
            compare(layout.sidePanel, null)
            compare(slot.item ? slot.item.objectName : "", data.narrow)
        }

        function test_collapseHidesContentFirstAndExpandShowsItLast() {
            const layout = createTemporaryObject(layoutComponent, host, { windowWidth: 1300 })
            const panel = layout.sidePanel
            // Open from the start, without an animation.
            verify(panel.contentShown)
            compare(panel.width, 220)
            waitForRendering(layout)
            const body = findByName(panel, "sideBarSectionBody")
            verify(body.visible)

            mouseClick(findByName(panel, "collapseSidePanel"))
            verify(!panel.expanded)
            verify(!body.visible)
            verify(panel.width > 0)  // narrows after the content went
            tryCompare(panel, "width", 0, 1000)
            compare(findByName(layout, "page").mapToItem(layout, 0, 0).x, 0)

            panel.toggle()
            verify(panel.expanded)
            verify(!panel.contentShown)
            tryCompare(panel, "width", 220, 1000)
            tryCompare(panel, "contentShown", true)
            verify(body.visible)

            // Collapsing mid-expansion hides the content at once and narrows from where it is.
            panel.toggle()
            tryCompare(panel, "width", 0, 1000)
            panel.toggle()
            tryVerify(() => panel.width > 40 && panel.width < 200, 1000)
            const reached = panel.width
            panel.toggle()
            verify(!panel.contentShown)
            verify(panel.width <= reached + 20)
            tryCompare(panel, "width", 0, 1000)
            verify(!panel.contentShown)
        }

        function test_sideBarPageNewChatAndSlots() {
            fixture.start(800)
            fixture.go("/")
            const page = createTemporaryObject(sideBarComponent, host, { route: { view: { texts: fixture.texts } } })
            compare(page.focusRoomCount, 4)
            mouseClick(findByName(page, "sideBarNewChat"))
            compare(fixture.router.location, "/chat")

            // The chat screens fill the slots; a filled slot takes the body's width.
            page.recentThreads = Qt.createComponent("ThreadsStandIn.qml")
            const threads = findByName(page, "recentThreadsSlot")
            compare(threads.item.objectName, "threadsStandIn")
            compare(threads.item.width, findByName(page, "sideBarBody").width)
            verify(threads.item.height > 300)
        }

        function test_chatSidePanelListsTwoFocusRooms() {
            const layout = createTemporaryObject(layoutComponent, host, { windowWidth: 1300 })
            compare(layout.sidePanel.focusRoomCount, 2)
            tryCompare(layout.sidePanel, "contentShown", true)
            mouseClick(findByName(layout.sidePanel, "sidePanelNewChat"))
            compare(fixture.router.location, "/chat")
        }
    }
}
