import QtQuick
import QtTest
import Dorvo.Chat.Page
import Dorvo.Chat.Page.Testing

Item {
    id: host
    width: 1600
    height: 800

    PageBench { id: bench }

    Component {
        id: viewComponent
        ChatView {
            height: 600
            texts: bench.texts
        }
    }

    TestCase {
        name: "ChatView"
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

        function makeView(width, threadId) {
            const view = createTemporaryObject(viewComponent, host, { width: width, threadId: threadId })
            verify(view !== null)
            tryVerify(() => view.chatWidth !== null)
            return view
        }

        function init() {
            bench.start()
        }

        function test_columnAndHandles_data() {
            return [
                { tag: "848 shows the slots and 800", width: 848, stored: -1, thread: "t1", column: 800, slots: true, handles: true },
                { tag: "847 fills the width without slots", width: 847, stored: -1, thread: "t1", column: 847, slots: false, handles: false },
                { tag: "stored 1200 in 1000 shows 952", width: 1000, stored: 1200, thread: "t1", column: 952, slots: true, handles: true },
                { tag: "stored 1200 in 1400 shows 1200", width: 1400, stored: 1200, thread: "t1", column: 1200, slots: true, handles: true },
                { tag: "a new chat keeps empty slots", width: 1400, stored: -1, thread: "", column: 800, slots: true, handles: false }
            ]
        }

        function test_columnAndHandles(data) {
            bench.start(data.stored)
            const view = makeView(data.width, data.thread)
            const column = findByName(view, "chatColumn")
            compare(column.width, data.column)
            compare(column.x, data.slots ? (data.width - data.column) / 2 : 0)
            const left = findByName(view, "leftResizeHandle")
            const right = findByName(view, "rightResizeHandle")
            compare(left.item !== null, data.handles)
            compare(right.item !== null, data.handles)
            if (data.handles) {
                compare(left.x + left.width, column.x)
                compare(right.x, column.x + column.width)
                verify(left.item.isLeft)
                verify(!right.item.isLeft)
            }
        }

        function test_storedWidthShowsAgainWhenTheWindowGrows() {
            bench.start(1200)
            const view = makeView(1000, "t1")
            const column = findByName(view, "chatColumn")
            compare(column.width, 952)
            view.width = 1400
            compare(column.width, 1200)
            compare(bench.storedChatWidth(), 1200)
        }

        function test_draggingAHandleOutwardWidensTwiceAndStoresOnce_data() {
            return [
                { tag: "right handle to the right", handle: "rightResizeHandle", dx: 10, expected: 920 },
                { tag: "left handle to the left", handle: "leftResizeHandle", dx: -10, expected: 920 },
                { tag: "right handle to the left", handle: "rightResizeHandle", dx: -10, expected: 880 }
            ]
        }

        function test_draggingAHandleOutwardWidensTwiceAndStoresOnce(data) {
            bench.start(900)
            const view = makeView(1400, "t1")
            const column = findByName(view, "chatColumn")
            const handle = findByName(view, data.handle)
            waitForRendering(view)
            const start = handle.mapToItem(host, handle.width / 2, 300)
            mousePress(host, start.x, start.y)
            mouseMove(host, start.x + data.dx / 2, start.y)
            mouseMove(host, start.x + data.dx, start.y)
            mouseRelease(host, start.x + data.dx, start.y)
            compare(column.width, data.expected)
            compare(bench.chatWidthWrites(), 0)
            tryVerify(() => bench.chatWidthWrites() > 0, 1000)
            wait(250)
            compare(bench.chatWidthWrites(), 1)
            compare(bench.storedChatWidth(), data.expected)
        }

        function test_historyStates_data() {
            return [
                { tag: "new chat", thread: "", answer: 200, messages: 0, delay: 0,
                  list: "chat_inner_new", composer: "chat_input_area_new", welcome: true, placeholder: false },
                { tag: "thread loading", thread: "t1", answer: 200, messages: 1, delay: 1500,
                  list: "chat_inner_t1_loading", composer: "chat_input_area_t1", welcome: false, placeholder: true },
                { tag: "thread without messages", thread: "t1", answer: 200, messages: 0, delay: 0,
                  list: "chat_inner_t1", composer: "chat_input_area_t1", welcome: true, placeholder: false },
                { tag: "thread with messages", thread: "t1", answer: 200, messages: 2, delay: 0,
                  list: "chat_inner_t1", composer: "chat_input_area_t1", welcome: false, placeholder: false },
                { tag: "thread failed", thread: "t1", answer: 500, messages: 0, delay: 0,
                  list: "", composer: "", welcome: false, placeholder: false }
            ]
        }

        function test_historyStates(data) {
            bench.answerHistory(data.answer, data.messages, data.delay)
            const view = makeView(1400, data.thread)
            if (data.delay === 0)
                tryVerify(() => view.contentState !== "loading")
            if (data.list === "") {
                tryVerify(() => findByName(view, "historyLoadError") !== null)
                const error = findByName(view, "historyLoadError")
                verify(error.visible)
                compare(view.contentState, "failed")
                compare(findByName(view, "chat_input_area_t1"), null)
                compare(error.message, "Chat history could not be loaded. Please check your internet connection or refresh the app.")
                verify(error.errorState.showMessage)
                return
            }
            compare(findByName(view, "historyLoadError"), null, "no error view without an error")
            const list = findByName(view, data.list)
            verify(list !== null, data.list)
            compare(list.isPlaceholder, data.placeholder)
            compare(list.threadId, data.thread)
            const composer = findByName(view, data.composer)
            verify(composer !== null, data.composer)
            compare(composer.child.showWelcome, data.welcome)
            compare(composer.width, findByName(view, "chatColumn").width)
        }

        function test_retryShowsTheLoadingListAgainThenTheHistory() {
            bench.answerHistory(500)
            const view = makeView(1400, "t1")
            tryVerify(() => findByName(view, "historyLoadError") !== null)
            const error = findByName(view, "historyLoadError")
            verify(error.visible)
            bench.answerHistory(200, 1, 600)
            error.errorState.retry()
            tryVerify(() => findByName(view, "chat_inner_t1_loading") !== null, 2000)
            compare(findByName(view, "historyLoadError"), null)
            tryVerify(() => findByName(view, "chat_inner_t1") !== null, 3000)
            verify(findByName(view, "chat_input_area_t1") !== null)
        }

        function test_theListIsBuiltAfreshForEachThread() {
            const view = makeView(1400, "")
            const first = findByName(view, "chat_inner_new")
            verify(first !== null)
            view.threadId = "t1"
            tryVerify(() => findByName(view, "chat_inner_t1") !== null)
            compare(findByName(view, "chat_inner_new"), null)
            compare(findByName(view, "chat_input_area_new"), null)
            verify(findByName(view, "chat_input_area_t1") !== null)
        }
    }
}
