import QtQuick
import QtTest
import QtQuick.Templates as T
import Dorvo.UiKit
import Dorvo.Chat.Page.Threads
import Dorvo.Chat.Threads.Testing

Item {
    id: host
    width: 1300
    height: 800

    ThreadsBench { id: bench }
    ToastLayer { id: toastLayer; anchors.fill: parent }

    Component {
        id: titleComponent
        ThreadTitleText { width: 400; defaultTitle: "New chat"; texts: bench.texts }
    }
    Component {
        id: buttonComponent
        ThreadActionsButton { x: 600; y: 40; texts: bench.texts }
    }

    TestCase {
        name: "ThreadHeader"
        when: windowShown

        function findByName(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findByName(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }
        function menuEntry(label) {
            const search = item => {
                if (!item)
                    return null
                if (item.entry !== undefined && item.entry && item.entry.label === label && item.visible)
                    return item
                for (let i = 0; i < item.children.length; ++i) {
                    const found = search(item.children[i])
                    if (found)
                        return found
                }
                return null
            }
            return search(T.Overlay.overlay)
        }
        function toastWith(text) {
            for (let i = 0; i < toastLayer.children.length; ++i)
                if (toastLayer.children[i].message === text)
                    return toastLayer.children[i]
            return null
        }

        function init() {
            bench.start(1300)
            bench.setPage("", [{ id: "t1", title: "Budget" }, { id: "blank", title: "" }])
            bench.setPage("elsewhere", [{ id: "far", title: "Far away" }])
        }
        function cleanup() {
            keyClick(Qt.Key_Escape)
            wait(20)
        }

        function test_title_data() {
            return [
                { tag: "a new chat", threadId: "", text: "New chat" },
                { tag: "a listed thread", threadId: "t1", text: "Budget" },
                { tag: "a thread beyond the list", threadId: "far", text: "Far away" },
                { tag: "a thread the server does not know", threadId: "gone", text: "New chat" },
                { tag: "a thread whose title is empty", threadId: "blank", text: "" },
            ]
        }
        function test_title(data) {
            const title = createTemporaryObject(titleComponent, host, { threadId: data.threadId })
            tryCompare(title, "text", data.text)
            wait(100)
            compare(title.text, data.text)
            verify(!title.generating)
        }

        function test_aThreadBeingFetchedShowsThatItsTitleIsOnItsWay() {
            bench.setLookupDelay(400)
            const title = createTemporaryObject(titleComponent, host, { threadId: "far" })
            tryCompare(title, "text", "Generating title...")
            verify(findByName(title, "titleShimmer").visible)
            tryCompare(title, "text", "Far away", 3000)
            verify(!findByName(title, "titleShimmer").visible)
        }

        function test_anUnknownThreadShowsAWarningThatSaysSo() {
            const button = createTemporaryObject(buttonComponent, host, { threadId: "gone" })
            tryCompare(button, "status", "failed")
            const warning = findByName(button, "threadActionsWarning")
            verify(warning.visible)
            verify(!findByName(button, "threadActionsMore").visible)
            waitForItemPolished(warning)
            mouseClick(warning)
            tryVerify(() => toastWith("Chat thread not found") !== null)
            compare(toastWith("Chat thread not found").kind, "error")
        }

        function test_theButton_data() {
            return [
                { tag: "no thread", threadId: "", shown: false },
                { tag: "a thread", threadId: "t1", shown: true },
            ]
        }
        function test_theButton(data) {
            const button = createTemporaryObject(buttonComponent, host, { threadId: data.threadId })
            if (data.shown)
                tryCompare(button, "status", "loaded")
            wait(50)
            compare(button.visible, data.shown)
        }

        function test_theMenuOpensBesideTheButton_data() {
            return [
                { tag: "auto: to the right", placement: "", leftOfButton: false },
                { tag: "forceLeft: to the left", placement: "forceLeft", leftOfButton: true },
            ]
        }
        function test_theMenuOpensBesideTheButton(data) {
            const button = createTemporaryObject(buttonComponent, host, { threadId: "t1", placement: data.placement })
            tryCompare(button, "status", "loaded")
            const more = findByName(button, "threadActionsMore")
            waitForItemPolished(more)
            mouseClick(more)
            tryVerify(() => menuEntry("Rename") !== null)
            const entry = menuEntry("Rename")
            const entryRight = entry.mapToItem(host, entry.width, 0).x
            const entryLeft = entry.mapToItem(host, 0, 0).x
            if (data.leftOfButton)
                verify(entryRight <= button.x + button.width + 1, entryRight)
            else
                verify(entryLeft >= button.x - 1, entryLeft)
            verify(entry.mapToItem(host, 0, 0).y >= button.y + button.height - 1)
        }
    }
}
