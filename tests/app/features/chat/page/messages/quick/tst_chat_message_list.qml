import QtQuick
import QtTest
import Dorvo.Chat.Page.Messages
import Dorvo.Test.Messages

Item {
    id: host
    width: 800
    height: 600

    MessagesBench { id: bench }

    Component {
        id: listComponent
        ChatMessageList {
            width: host.width
            height: host.height
            composerHeight: 120
            texts: bench.texts
        }
    }

    TestCase {
        name: "ChatMessageList"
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

        // A list of thread `threadId` once its history of `count` messages is shown.
        function openThread(threadId, count, extra) {
            bench.start()
            bench.serveHistory(count)
            const properties = Object.assign({ threadId: threadId }, extra || {})
            const list = createTemporaryObject(listComponent, host, properties)
            verify(list)
            tryVerify(() => list.rows.count === count, 5000)
            const view = findByName(list, "messageListView")
            view.forceLayout()
            waitForRendering(view)
            return list
        }

        // Sends in the list's thread and waits for the list to have scrolled to the new messages.
        function sendAndFollow(list, threadId, text) {
            verify(bench.send(threadId, text))
            tryVerify(() => list.jumping, 1000, "a send scrolls to the newest end")
            tryVerify(() => !list.jumping, 2000)
        }

        function viewOf(list) { return findByName(list, "messageListView") }
        function indicatorOf(list) { return findByName(list, "respondingIndicator") }

        // Scrolls `pixels` towards the older messages, as a wheel would.
        function scrollUp(list, pixels) {
            const view = viewOf(list)
            view.contentY -= pixels
            waitForRendering(view)
        }

        // The newest row's bottom edge in the list's coordinates.
        function newestBottom(list) {
            const view = viewOf(list)
            const newest = view.itemAtIndex(0)
            verify(newest, "the newest row is built")
            return newest.mapToItem(list, 0, newest.height).y
        }

        function test_aLongThreadOpensAtItsNewestEndWithoutAnimation() {
            const list = openThread("t-long", 80)
            const view = viewOf(list)
            verify(view.contentHeight > 4 * view.height, "the thread is longer than four screens")
            verify(!list.jumping)
            compare(list.distanceToNewest(), 0)
            verify(list.atNewest)
            // The newest message stands just above the composer.
            fuzzyCompare(newestBottom(list), list.height - list.composerHeight, 1)
            compare(indicatorOf(list).opacity, 0)
            verify(!indicatorOf(list).enabled)
        }

        function test_theJumpPillAppearsBeyondFiftyPixelsAndJumpsBack() {
            const list = openThread("t-jump", 40)
            scrollUp(list, 40)
            verify(list.atNewest, "40 px is still at the newest end")
            scrollUp(list, 30)
            verify(!list.atNewest, "70 px is away from it")
            const pill = indicatorOf(list)
            tryCompare(pill, "opacity", 1, 1000)
            verify(pill.enabled)
            verify(!findByName(pill, "respondingText").visible, "no answer streams")
            verify(findByName(pill, "jumpArrow").visible)

            waitForItemPolished(pill)
            mouseClick(pill)
            verify(list.jumping)
            verify(list.atNewest, "the jump counts as at the newest end at once")
            wait(150)
            verify(list.jumping, "the jump takes 300 ms")
            tryVerify(() => !list.jumping, 1000)
            compare(list.distanceToNewest(), 0)
            tryCompare(pill, "opacity", 0, 1000)
        }

        function test_aSendWhileScrolledUpScrollsToTheNewestEnd() {
            const list = openThread("t-send", 40)
            scrollUp(list, 900)
            verify(!list.atNewest)
            const before = list.rows.count
            verify(bench.send("t-send", "A question sent from far up"))
            compare(list.rows.count, before + 2)
            tryVerify(() => list.jumping || list.distanceToNewest() === 0)
            verify(list.atNewest)
            tryVerify(() => !list.jumping && list.distanceToNewest() === 0, 2000)
            tryCompare(indicatorOf(list), "opacity", 0, 1000)
            bench.finish()
        }

        function test_thePillSaysTheAssistantRespondsWithDotsWhileStreaming() {
            const list = openThread("t-dots", 20)
            sendAndFollow(list, "t-dots", "Tell me more")
            scrollUp(list, 300)
            const pill = indicatorOf(list)
            tryCompare(pill, "opacity", 1, 1000)
            const text = findByName(pill, "respondingText")
            verify(text.visible)
            compare(text.text, "dorvo AI is responding")
            const dots = findByName(pill, "respondingDots")
            const seen = {}
            tryVerify(() => {
                seen[dots.text] = true
                return seen[""] && seen["."] && seen[".."] && seen["..."]
            }, 4000, "0 to 3 dots")
            verify(pill.dots >= 0 && pill.dots <= 3)

            bench.finish()
            tryVerify(() => !list.rows.isStreaming, 2000)
            verify(!text.visible)
            verify(findByName(pill, "jumpArrow").visible)
        }

        function test_rowsHoldTheirContentWhileTheReaderIsAway() {
            const list = openThread("t-frozen", 20)
            sendAndFollow(list, "t-frozen", "Question")
            bench.chunk("First words")
            const view = viewOf(list)
            tryVerify(() => view.itemAtIndex(0).message.content === "First words")

            scrollUp(list, 300)
            verify(!list.atNewest)
            bench.chunk(" and what follows")
            bench.chunk(" and the rest")
            wait(50)
            const row = view.itemAtIndex(0)
            verify(row, "the answer's row is still built 300 px away")
            compare(row.message.content, "First words")

            list.jumpToNewest()
            tryVerify(() => !list.jumping, 2000)
            compare(view.itemAtIndex(0).message.content, "First words and what follows and the rest")
            verify(view.itemAtIndex(0).isStreaming)
            bench.finish()
            tryVerify(() => !view.itemAtIndex(0).isStreaming, 2000)
            compare(view.itemAtIndex(0).message.content, "First words and what follows and the rest")
        }

        function test_aGrowingComposerKeepsTheNewestMessageVisible() {
            const list = openThread("t-composer", 40)
            fuzzyCompare(newestBottom(list), list.height - 120, 1)
            list.composerHeight = 300
            waitForRendering(viewOf(list))
            fuzzyCompare(newestBottom(list), list.height - 300, 1)
            verify(list.atNewest)
            compare(indicatorOf(list).anchors.bottomMargin, 300)
            list.composerHeight = 80
            waitForRendering(viewOf(list))
            fuzzyCompare(newestBottom(list), list.height - 80, 1)
        }

        function test_theLoadingPlaceholderShowsFourFinishedSamples() {
            bench.start()
            bench.serveHistory(0)
            verify(bench.send("t-sample", "streams meanwhile"))
            const list = createTemporaryObject(listComponent, host, { threadId: "t-sample", isPlaceholder: true })
            verify(list)
            compare(list.rows.count, 4)
            const view = viewOf(list)
            view.forceLayout()
            for (let i = 0; i < 4; ++i) {
                const row = view.itemAtIndex(i)
                verify(row, "sample row " + i)
                verify(row.message.hasMessage)
                verify(!row.isStreaming)
                verify(row.height > 0)
            }
            verify(list.rows.isStreaming, "the pill still follows the conversation")
            bench.finish()
        }

        function test_anAddedMessageLaysOutNoFinishedRowAgain() {
            const list = openThread("t-layout", 30)
            tryVerify(() => !list.jumping)
            list.rows.resetCounters()
            sendAndFollow(list, "t-layout", "One more")
            for (let i = 0; i < 10; ++i)
                bench.chunk("chunk " + i + "\n\n")
            waitForRendering(viewOf(list))
            compare(list.rows.rowLayouts, 0)
            compare(list.rows.maxBuildsPerKey, 1)
            // The answer's end shows its actions: that is the answer's first layout as a finished
            // row, not a finished row laid out again.
            bench.finish()
            tryVerify(() => !list.rows.isStreaming)
            waitForRendering(viewOf(list))
            // Once the ended answer has settled as a finished row, its later layouts would count.
            tryVerify(() => viewOf(list).itemAtIndex(0).laidOut, 5000)
            compare(list.rows.rowLayouts, 0)
        }
    }
}
