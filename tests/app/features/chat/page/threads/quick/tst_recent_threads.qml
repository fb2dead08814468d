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
        id: listComponent
        RecentThreadsList {
            property var chosen: []
            width: 220
            height: 600
            texts: bench.texts
            onSelected: thread => chosen.push(thread)
        }
    }
    Component { id: navigationComponent; ChatThreadNavigation {} }

    TestCase {
        name: "RecentThreads"
        when: windowShown

        function findByName(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            const children = item.children || []
            let hasContent = false
            for (let i = 0; i < children.length; ++i) {
                hasContent = hasContent || children[i] === item.contentItem
                const found = findByName(children[i], name)
                if (found)
                    return found
            }
            if (item.contentItem && !hasContent)
                return findByName(item.contentItem, name)
            return null
        }
        // A menu entry of the open popup, by its label.
        function menuEntry(label) {
            const root = T.Overlay.overlay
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
            return search(root)
        }
        function toastWith(text) {
            for (let i = 0; i < toastLayer.children.length; ++i)
                if (toastLayer.children[i].message === text)
                    return toastLayer.children[i]
            return null
        }
        function sheet() { return Modals.openSheets[Modals.openSheets.length - 1] }
        function row(list, id) { return findByName(list, "threadRow_" + id) }
        // The row of `id` once it has animated in (before that it is off its place and faint).
        function shownRow(list, id) {
            tryVerify(() => findByName(list, "chat_item_" + id) !== null)
            const cell = findByName(list, "chat_item_" + id)
            tryVerify(() => cell.fade === 1 && cell.rise === 1 && cell.slide === 1)
            const r = row(list, id)
            waitForItemPolished(r)
            return r
        }

        function makeList(properties) {
            const list = createTemporaryObject(listComponent, host, properties || {})
            verify(list)
            return list
        }
        function loadedList(threads, properties) {
            bench.setPage("", threads)
            const list = makeList(properties)
            tryCompare(list.controller, "phase", threads.length > 0 ? "loaded" : "empty")
            return list
        }

        function init() { bench.start(1300) }
        function cleanup() {
            for (const s of Modals.openSheets.slice())
                s.closeWith(undefined)
            tryVerify(() => Modals.openSheets.length === 0)
            keyClick(Qt.Key_Escape)  // a popup left open
            host.Window.window.width = 1300
            wait(20)
        }

        function test_rowsShowTitlesAndTheOpenThread() {
            const list = loadedList([{ id: "a", title: "Alpha" }, { id: "b", title: "Beta" }], { selectedId: "b" })
            shownRow(list, "a")
            shownRow(list, "b")
            compare(findByName(row(list, "a"), "threadTitle").text, "Alpha")
            verify(row(list, "b").selected)
            verify(!row(list, "a").selected)
            list.selectedId = ""
            verify(!row(list, "b").selected, "after New chat no row is highlighted")

            waitForItemPolished(row(list, "a"))
            mouseClick(row(list, "a"))
            compare(list.chosen.length, 1)
            compare(list.chosen[0].id, "a")
        }

        function test_aThreadWithoutTitleShimmersEmpty() {
            const list = loadedList([{ id: "n", title: "" }])
            tryVerify(() => row(list, "n") !== null)
            compare(findByName(row(list, "n"), "threadTitle").text, "")
            verify(findByName(row(list, "n"), "titleShimmer").visible)
            verify(row(list, "n").shimmering)
        }

        function test_actionsButton_data() {
            return [
                { tag: "wide: on hover only", width: 1300, alwaysShown: false },
                { tag: "narrow: always", width: 900, alwaysShown: true },
            ]
        }
        function test_actionsButton(data) {
            host.Window.window.width = data.width
            const list = loadedList([{ id: "a", title: "Alpha" }])
            const r = shownRow(list, "a")
            const more = findByName(r, "threadMoreButton")
            mouseMove(host, 300, 700)
            tryCompare(more, "visible", data.alwaysShown)
            mouseMove(r, 20, r.height / 2)
            tryCompare(more, "visible", true)
            mouseMove(host, 300, 700)
            tryCompare(more, "visible", data.alwaysShown)
        }

        function test_rightClickOpensTheMenuAndKeepsTheButtonWhileOpen() {
            const list = loadedList([{ id: "a", title: "Alpha" }])
            const r = shownRow(list, "a")
            mouseClick(r, 30, r.height / 2, Qt.RightButton)
            verify(r.menuOpen)
            tryVerify(() => menuEntry("Rename") !== null && menuEntry("Delete") !== null)
            mouseMove(host, 600, 700)
            verify(findByName(r, "threadMoreButton").visible, "the button stays while the menu is open")
            keyClick(Qt.Key_Escape)
            tryCompare(r, "menuOpen", false)
            tryCompare(findByName(r, "threadMoreButton"), "visible", false)
            compare(list.chosen.length, 0, "a right click does not open the thread")
        }

        function openRename(list, id) {
            const r = shownRow(list, id)
            mouseClick(r, 30, r.height / 2, Qt.RightButton)
            tryVerify(() => menuEntry("Rename") !== null)
            mouseClick(menuEntry("Rename"))
            tryVerify(() => Modals.openSheets.length > 0)
            tryVerify(() => sheet().currentPage && sheet().currentPage.objectName === "renameThreadSheet")
            tryCompare(sheet(), "opened", true)
            return sheet().currentPage
        }
        function typeTitle(page, text) {
            const field = findByName(page, "threadTitleField")
            field.input.forceActiveFocus()
            field.input.selectAll()
            keyClick(Qt.Key_Backspace)
            for (const ch of text)
                keyClick(ch)
        }
        function submit(page) {
            const button = findByName(sheet(), "formSubmitButton")
            waitForItemPolished(button)
            mouseClick(button)
        }

        function test_rename_data() {
            return [
                { tag: "a new title", typed: "  Budget 2025  ", status: 200, request: true,
                  shown: "Budget 2025", toast: "Chat renamed successfully", closes: true },
                { tag: "the same title with blanks around it", typed: "  Alpha ", status: 200, request: false,
                  shown: "Alpha", toast: "", closes: true },
                { tag: "blanks only", typed: "   ", status: 200, request: false,
                  shown: "Alpha", toast: "", closes: false, message: "This field is required" },
                { tag: "refused", typed: "Secret", status: 400, request: true,
                  shown: "Alpha", toast: "", errorToast: true, closes: true },
            ]
        }
        readonly property string refusal: "The requested chat could not be found."
        function test_rename(data) {
            bench.setRenameStatus(data.status)
            const list = loadedList([{ id: "a", title: "Alpha" }, { id: "b", title: "Beta" }])
            tryVerify(() => row(list, "a") !== null)
            const page = openRename(list, "a")
            compare(findByName(page, "threadTitleField").input.text, "Alpha")
            typeTitle(page, data.typed)
            keyClick(Qt.Key_Return)
            wait(50)
            verify(Modals.openSheets.length > 0, "Enter does not submit this sheet")
            compare(bench.renames().length, 0)
            submit(page)
            if (data.closes)
                tryVerify(() => Modals.openSheets.length === 0)
            else
                tryVerify(() => findByName(page, "threadTitleField").errorText === data.message)
            if (data.request) {
                tryVerify(() => bench.renames().length === 1)
                compare(bench.renames()[0][0], "a")
                verify(bench.renames()[0][1].indexOf(data.typed.trim()) >= 0, bench.renames()[0][1])
            } else {
                wait(100)
                compare(bench.renames().length, 0)
            }
            tryCompare(findByName(row(list, "a"), "threadTitle"), "text", data.shown)
            if (data.toast !== "")
                tryVerify(() => toastWith(data.toast) !== null)
            if (data.errorToast)
                tryVerify(() => toastWith(refusal) !== null && toastWith(refusal).kind === "error")
        }

        function test_delete_data() {
            return [
                { tag: "done", status: 200, stays: false, toast: "Chat deleted successfully", kind: "success" },
                { tag: "refused", status: 400, stays: true, toast: "The requested chat could not be found.", kind: "error" },
            ]
        }
        function test_delete(data) {
            bench.setDeleteStatus(data.status)
            bench.go("/chat?id=b")
            const list = loadedList([{ id: "a", title: "Alpha" }, { id: "b", title: "Beta" }, { id: "c", title: "Gamma" }],
                                    { selectedId: "b" })
            const r = shownRow(list, "b")
            mouseClick(r, 30, r.height / 2, Qt.RightButton)
            tryVerify(() => menuEntry("Delete") !== null)
            mouseClick(menuEntry("Delete"))
            tryVerify(() => Modals.openSheets.length > 0)
            tryCompare(sheet(), "opened", true)
            const confirm = findByName(sheet(), "confirmConfirmButtonWide")
            verify(confirm)
            compare(findByName(sheet().currentPage, "confirmConfirmButtonWide").text, "Delete")
            waitForItemPolished(confirm)
            mouseClick(confirm)
            tryVerify(() => bench.deletes().length === 1)
            compare(bench.deletes()[0], "b")
            tryVerify(() => Modals.openSheets.length === 0)
            tryVerify(() => toastWith(data.toast) !== null)
            compare(toastWith(data.toast).kind, data.kind)
            compare(bench.location, "/chat", "the page moves to a new chat either way")
            tryVerify(() => (row(list, "b") !== null) === data.stays)
            if (data.stays) {
                // Back where it was: between Alpha and Gamma.
                const ids = []
                const model = list.controller.model
                for (let i = 0; i < model.rowCount(); ++i)
                    ids.push(model.data(model.index(i, 0), 257))
                compare(ids, ["a", "b", "c"])
            }
        }

        function test_openingAThread_data() {
            return [
                { tag: "plain", thread: { id: "t1", focusRoomId: "" }, location: "/chat?id=t1" },
                { tag: "in a focus room", thread: { id: "t2", focusRoomId: "room-1" }, location: "/chat/fr/room-1?id=t2" },
            ]
        }
        function test_openingAThread(data) {
            const navigation = createTemporaryObject(navigationComponent, host)
            navigation.openChatThread(data.thread)
            tryCompare(bench, "location", data.location)
        }

        function test_newChat_data() {
            return [
                { tag: "after a failed first message", fail: true, historyAfter: 0 },
                { tag: "without an error", fail: false, historyAfter: 1 },
            ]
        }
        function test_newChat(data) {
            if (data.fail)
                bench.failConversation("")
            else
                bench.addMessage("")
            compare(bench.historySize(""), 1)
            bench.go("/chat?id=x")
            const navigation = createTemporaryObject(navigationComponent, host)
            let done = false
            navigation.startNewChat("").then(() => done = true)
            tryVerify(() => done)
            compare(bench.location, "/chat")
            compare(bench.historySize(""), data.historyAfter)
        }

        function test_aFailedFirstPageOffersARetry() {
            bench.setPage("", [], "", 500)
            const list = makeList()
            tryCompare(list.controller, "phase", "error")
            const error = findByName(list, "threadsLoadError")
            verify(error.item)
            bench.setPage("", [{ id: "a", title: "Alpha" }])
            const retry = findByName(error, "retryButton")
            waitForItemPolished(retry)
            mouseClick(retry)
            tryCompare(list.controller, "phase", "loaded", 3000)
            verify(!error.item)
            tryVerify(() => row(list, "a") !== null)
        }

        function test_pullingTheListDownReloadsIt() {
            const list = loadedList([{ id: "a", title: "Alpha" }])
            shownRow(list, "a")
            bench.setPage("", [{ id: "z", title: "Zeta" }, { id: "a", title: "Alpha" }], "", 200, 0, 300)
            const view = findByName(list, "threadList")
            waitForItemPolished(view)
            // A short pull springs back without a reload.
            mouseDrag(view, 100, 20, 0, 30, Qt.LeftButton, Qt.NoModifier, 20)
            wait(200)
            compare(bench.pageRequests().length, 1)
            // A long one reloads: the list empties and its rows come back with the new thread.
            mousePress(view, 100, 20)
            for (let y = 30; y <= 260; y += 10)
                mouseMove(view, 100, y, 10, Qt.LeftButton)
            mouseRelease(view, 100, 260)
            tryVerify(() => bench.pageRequests().length === 2)
            verify(findByName(list, "pullToRefreshIndicator").visible)
            tryCompare(list.controller, "phase", "loaded", 3000)
            tryVerify(() => row(list, "z") !== null)
            tryCompare(findByName(list, "pullToRefreshIndicator"), "visible", false)
        }

        function test_theListFillsItselfAndLoadsNearItsEnd() {
            bench.setNamedPage("", "a", 3, "p2")
            bench.setNamedPage("p2", "b", 20, "p3")
            bench.setNamedPage("p3", "c", 5, "")
            const list = makeList()
            tryCompare(list.controller, "phase", "loaded")
            // Three rows do not fill 600 px: the next page comes by itself, then the list is full.
            tryVerify(() => bench.pageRequests().length === 2)
            wait(300)
            compare(bench.pageRequests().length, 2)
            // The first page's rows came in one after the other, 25 ms apart; the page the list
            // fetched for itself followed on (no row counted as shown while it loaded).
            const delays = id => { const c = findByName(list, "chat_item_" + id); return c ? [c.animate, c.delay] : null }
            compare(delays("a0"), [true, 0])
            compare(delays("a2"), [true, 50])
            compare(delays("b0"), [true, 75])
            tryCompare(list.controller, "animatedCount", 23)
            const view = findByName(list, "threadList")
            verify(findByName(list, "threadsLoadingRow") !== null)
            view.positionViewAtEnd()
            tryVerify(() => bench.pageRequests().length === 3)
            tryVerify(() => list.controller.list.hasReachedMax)
            view.positionViewAtEnd()
            // A page asked for by the scroll starts its animation with its first new row.
            tryVerify(() => delays("c0") !== null && delays("c1") !== null)
            compare(delays("c0"), [true, 0])
            compare(delays("c1"), [true, 25])
            tryVerify(() => findByName(list, "threadsLoadingRow") === null)
        }
    }
}
