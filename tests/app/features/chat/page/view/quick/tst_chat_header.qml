import QtQuick
import QtTest
import Dorvo.Shell.Navigation
import Dorvo.Chat.Page
import Dorvo.Chat.Page.Testing

Item {
    id: host
    width: 1300
    height: 800

    PageBench { id: bench }

    Component {
        id: headerComponent
        ChatHeaderBar {
            width: 900
            texts: bench.texts
        }
    }

    Component {
        id: mobileComponent
        MobileChatPage {
            width: 700
            height: 700
            texts: bench.texts
        }
    }

    Component {
        id: expandedComponent
        SidePanelExpandedHandle { type: SidebarType.Chat }
    }

    TestCase {
        name: "ChatHeader"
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

        function test_titleAndActions_data() {
            return [
                { tag: "new chat", thread: "", room: "", language: "en", title: "New chat", actions: false, avatar: false },
                { tag: "new chat in German", thread: "", room: "", language: "de", title: "Neuer Chat", actions: false, avatar: false },
                { tag: "thread", thread: "t1", room: "", language: "en", title: "New chat", actions: true, avatar: false },
                { tag: "new chat in a room", thread: "", room: "r1", roomAnswer: 200, language: "en", title: "Sales room", actions: false, avatar: true },
                { tag: "thread in a room", thread: "t1", room: "r1", roomAnswer: 200, language: "en", title: "Sales room", actions: true, avatar: true },
                { tag: "room that failed to load", thread: "", room: "r1", roomAnswer: 500, language: "en", title: "New chat", actions: false, avatar: false }
            ]
        }

        function test_titleAndActions(data) {
            bench.start(-1, data.language)
            if (data.room !== "")
                bench.answerFocusRoom(data.roomAnswer, "Sales room")
            for (const component of [headerComponent, mobileComponent]) {
                const bar = createTemporaryObject(component, host, { threadId: data.thread, focusRoomId: data.room })
                const title = findByName(bar, "threadTitle")
                tryVerify(() => !findByName(bar, "titlePlaceholder").visible, 3000)
                tryCompare(title, "defaultTitle", data.title)
                compare(title.threadId, data.thread)
                verify(title.visible)
                compare(findByName(bar, "focusRoomAvatar").visible, data.avatar)
                const actions = findByName(bar, "threadActions")
                compare(actions.visible, data.actions)
                compare(actions.threadId, data.thread)
                compare(actions.placement, component === mobileComponent ? "forceLeft" : "")
            }
        }

        function test_aLoadingRoomShowsAPlaceholder() {
            bench.answerFocusRoom(200, "Sales room", 1500)
            const header = createTemporaryObject(headerComponent, host, { focusRoomId: "r1" })
            const placeholder = findByName(header, "titlePlaceholder")
            verify(placeholder.visible)
            verify(!findByName(header, "threadTitle").visible)
            tryVerify(() => !placeholder.visible, 4000)
            compare(findByName(header, "threadTitle").defaultTitle, "Sales room")
        }

        function test_expandShowsOnlyWhileThePanelIsFolded() {
            const expanded = createTemporaryObject(expandedComponent, host)
            tryVerify(() => expanded.notifier !== null)
            const header = createTemporaryObject(headerComponent, host)
            const button = findByName(header, "expandSidePanel")
            verify(expanded.notifier.expanded)
            verify(!button.visible)

            expanded.notifier.toggle()
            verify(button.visible)
            compare(button.tooltip, "Expand")
            waitForItemPolished(header)
            mouseClick(button)
            verify(expanded.notifier.expanded)
            verify(!button.visible)
        }

        function test_newChatLeavesTheThread() {
            bench.go("/chat?id=t1")
            const header = createTemporaryObject(headerComponent, host, { threadId: "t1" })
            const button = findByName(header, "headerNewChat")
            compare(button.text, "New chat")
            waitForItemPolished(header)
            mouseClick(button)
            tryCompare(bench, "currentLocation", "/chat")
        }

        function test_mobileNewChatAndBack() {
            bench.go("/chat?id=t1")
            const page = createTemporaryObject(mobileComponent, host, { threadId: "t1" })
            waitForItemPolished(page)
            mouseClick(findByName(page, "mobileNewChat"))
            tryCompare(bench, "currentLocation", "/chat")
            verify(findByName(page, "chatView") !== null)
            compare(findByName(page, "chatView").threadId, "t1")
        }
    }
}
