import QtQuick
import QtTest
import Dorvo.Chat.Page
import Dorvo.Chat.Page.Testing

Item {
    id: host
    width: 1300
    height: 800

    PageBench { id: bench }

    Component {
        id: routePageComponent
        ChatRoutePage { anchors.fill: parent }
    }

    Component {
        id: homeComponent
        ChatHomePage { anchors.fill: parent }
    }

    TestCase {
        name: "ChatRoutePage"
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
            bench.start()
        }

        function route(name, params, query) {
            return { name: name, params: params, query: query, view: { texts: bench.texts } }
        }

        function test_pagesBySizeAndRoute_data() {
            return [
                { tag: "thread on a wide window", width: 1300, route: route("chat", {}, { id: "t1" }),
                  page: "wideChatPage", thread: "t1", room: "", sources: true },
                { tag: "new chat on a wide window", width: 1300, route: route("chat", {}, {}),
                  page: "wideChatPage", thread: "", room: "", sources: false },
                { tag: "room chat on a wide window", width: 1300, route: route("focusRoomChat", { frId: "r1" }, { id: "t2" }),
                  page: "wideChatPage", thread: "t2", room: "r1", sources: true },
                { tag: "thread on a narrow window", width: 1000, route: route("chat", {}, { id: "t1" }),
                  page: "mobileChatPage", thread: "t1", room: "", sources: false }
            ]
        }

        function test_pagesBySizeAndRoute(data) {
            bench.answerFocusRoom(200, "Room")
            const page = createTemporaryObject(routePageComponent, host, { windowWidth: data.width, route: data.route })
            const slot = findByName(page, "chatSectionPageSlot")
            compare(slot.item.objectName, data.page)
            compare(slot.item.threadId, data.thread)
            compare(slot.item.focusRoomId, data.room)
            const view = findByName(slot.item, "chatView")
            compare(view.threadId, data.thread)
            compare(view.focusRoomId, data.room)
            if (data.page === "wideChatPage") {
                compare(findByName(slot.item, "sourcesPanelSlot").item !== null, data.sources)
                verify(findByName(slot.item, "chatHeader") !== null)
            }
        }

        function test_sidePanelSlotsAreFilled() {
            const page = createTemporaryObject(routePageComponent, host,
                                               { windowWidth: 1300, route: route("chat", {}, { id: "t1" }) })
            const layout = findByName(page, "chatSectionLayout")
            const panel = layout.sidePanel
            tryVerify(() => panel.contentShown)
            const threads = findByName(panel, "recentThreadsSlot").item
            verify(threads !== null)
            compare(threads.selectedId, "t1")
            const rooms = findByName(panel, "recentFocusRoomsSlot").item
            compare(rooms.count, 2)
            compare(rooms.selectedId, "t1")
            verify(!findByName(panel, "manageFocusRoomsSlot").item.selected)

            bench.go("/chat?id=t1")
            waitForItemPolished(panel)
            mouseClick(findByName(panel, "sidePanelNewChat"))
            tryCompare(bench, "currentLocation", "/chat")
        }

        function test_focusRoomsPageSelectsTheManageEntry() {
            const page = createTemporaryObject(routePageComponent, host,
                                               { windowWidth: 1300, route: route("focusRooms", {}, {}) })
            const panel = findByName(page, "chatSectionLayout").sidePanel
            tryVerify(() => findByName(panel, "manageFocusRoomsSlot").item !== null)
            verify(findByName(panel, "manageFocusRoomsSlot").item.selected)
        }

        function test_homePageListsFourRoomsAndTheThreads() {
            bench.go("/")
            const home = createTemporaryObject(homeComponent, host, { route: route("home", {}, {}) })
            compare(findByName(home, "recentFocusRoomsSlot").item.count, 4)
            verify(findByName(home, "recentThreadsSlot").item !== null)
            waitForItemPolished(home)
            mouseClick(findByName(home, "sideBarNewChat"))
            tryCompare(bench, "currentLocation", "/chat")
        }
    }
}
