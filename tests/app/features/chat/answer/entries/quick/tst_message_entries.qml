import QtQuick
import QtTest
import QtQuick.Controls.Basic
import Dorvo.UiKit
import Dorvo.Chat.Answer.Entries
import Dorvo.Test.Entries

Item {
    id: host
    width: 1200
    height: 900

    EntriesBench { id: bench }

    Component {
        id: entryComponent
        ChatMessageView { width: 800; texts: bench.texts; compact: false }
    }

    function webSource(index, title) {
        return { citationIndex: index, type: "WEBSITE", website: { title: title, url: "https://" + title + ".test", faviconUrl: "" } }
    }
    function fileSource(index, id, name) {
        return { citationIndex: index, type: "FILE_RESOURCE", location: [{ type: "PAGES", pages: [3, 4] }],
                 resource: { id: id, name: name, type: "FILE", size: 10, indexingStatus: "INDEXED",
                             contentType: "application/pdf", createdAt: "2024-03-07T09:00:00.000Z",
                             updatedAt: "2024-03-07T09:00:00.000Z" } }
    }
    function toolCallMetadata(succeeded, error) {
        const metadata = { toolId: "t1", toolName: "Weather", toolCallName: "forecast",
                           toolCallInput: { city: "Berlin" }, isToolCallSucceeded: succeeded, toolCallOutput: "Sunny" }
        if (error)
            metadata.toolCallError = error
        return metadata
    }

    TestCase {
        name: "MessageEntries"
        when: windowShown

        function entry(properties) {
            const view = createTemporaryObject(entryComponent, host, properties)
            verify(view)
            return view
        }

        function test_entryByRole_data() {
            return [
                { tag: "question", role: "USER", metadata: {}, shows: "bubble" },
                { tag: "answer", role: "ASSISTANT", metadata: {}, shows: "answerView" },
                { tag: "stored tool call", role: "TOOL_CALL", metadata: { toolCallFinished: toolCallMetadata(true) }, shows: "header" },
                { tag: "tool call without its record", role: "TOOL_CALL", metadata: {}, shows: "" },
                { tag: "web search without its record", role: "WEB_SEARCH", metadata: {}, shows: "" },
                { tag: "developer", role: "DEVELOPER", metadata: {}, shows: "" },
                { tag: "tool list", role: "TOOL_LIST", metadata: {}, shows: "" }
            ]
        }
        function test_entryByRole(data) {
            const view = entry({ threadId: "t1", messageKey: "k1",
                                 message: bench.message({ role: data.role, content: "Some text", metadata: data.metadata }) })
            if (data.shows === "") {
                compare(view.implicitHeight, 0)
                return
            }
            verify(view.implicitHeight > 0)
            verify(findChild(view, data.shows) !== null, data.shows)
        }

        function test_aQuestionIsABubbleOnTheRightWithAReuseButtonWhileHovered() {
            const view = entry({ threadId: "t-reuse", messageKey: "q1",
                                 message: bench.message({ role: "USER", content: "What is the plan?" }) })
            const bubble = findChild(view, "bubble")
            const reuse = findChild(view, "reuseButton")
            waitForItemPolished(view)
            compare(bubble.mapToItem(view, bubble.width, 0).x, view.width - 16, "the bubble ends at the right edge")
            verify(bubble.width < view.width / 2, "a short question gets a narrow bubble")
            compare(reuse.visible, false)
            mouseMove(bubble, bubble.width / 2, bubble.height / 2)
            tryCompare(reuse, "visible", true)
            mouseClick(reuse)
            compare(bench.draft("t-reuse"), "What is the plan?")
            mouseMove(host, 2, host.height - 2)
            tryCompare(reuse, "visible", false)
        }

        function test_aStreamingAnswerThinksThenRevealsOnceAndGetsItsActionsAtTheEnd() {
            const view = entry({ threadId: "t1", messageKey: "a1", isStreaming: true,
                                 message: bench.message({ role: "ASSISTANT", content: "" }) })
            const thinking = findChild(view, "thinking")
            const actions = findChild(view, "finishedActions")
            const reveal = findChild(view, "answerReveal")
            verify(thinking.active)
            compare(reveal.visible, false)
            compare(actions.active, false, "no actions while the answer streams")
            compare(thinking.item.shownText, "dorvo AI is thinking")
            tryCompare(thinking.item, "dots", 1, 2000)
            tryCompare(thinking.item, "dots", 3, 3000)
            tryCompare(thinking.item, "dots", 0, 2000)

            view.message = bench.message({ role: "ASSISTANT", content: "Hel" })
            compare(thinking.active, false)
            verify(reveal.visible)
            compare(reveal.reveals, 2, "the first text replays the reveal once")
            view.message = bench.message({ role: "ASSISTANT", content: "Hello there" })
            tryCompare(reveal, "done", true, 2000)
            view.message = bench.message({ role: "ASSISTANT", content: "Hello there, friend." })
            view.isStreaming = false
            compare(reveal.reveals, 2, "later chunks and the end of the stream do not replay it")
            verify(actions.active)
            verify(findChild(view, "copyTextButton") !== null)
            verify(findChild(view, "moreOptionsButton") !== null)
        }

        function test_aFinishedEmptyAnswerStillShowsItsActions() {
            const view = entry({ threadId: "t1", messageKey: "a2", message: bench.message({ role: "ASSISTANT", content: "" }) })
            compare(findChild(view, "thinking").active, false)
            verify(findChild(view, "answerReveal").visible)
            verify(findChild(view, "finishedActions").active)
        }

        function test_theCopyButtonCopiesTheRawMarkdown() {
            const view = entry({ threadId: "t1", messageKey: "a3", message: bench.message({ role: "ASSISTANT", content: "**Raw** [1]" }) })
            const copy = findChild(view, "copyTextButton")
            waitForItemPolished(copy)
            const before = bench.copies
            mouseClick(copy)
            compare(bench.copies, before + 1)
        }

        function test_theSourcesButtonNeedsAThreadAndCountsTheSources_data() {
            return [
                { tag: "one source", threadId: "t1", sources: [webSource(1, "a")], texts: "en", label: "1 source used" },
                { tag: "two sources", threadId: "t1", sources: [webSource(1, "a"), webSource(2, "b")], texts: "en", label: "2 sources used" },
                { tag: "eine Quelle", threadId: "t1", sources: [webSource(1, "a")], texts: "de", label: "1 Quelle verwendet" },
                { tag: "drei Quellen", threadId: "t1", sources: [webSource(1, "a"), webSource(2, "b"), webSource(3, "c")], texts: "de", label: "3 Quellen verwendet" },
                { tag: "new chat", threadId: "", sources: [webSource(1, "a")], texts: "en", label: "" },
                { tag: "no sources", threadId: "t1", sources: [], texts: "en", label: "" }
            ]
        }
        function test_theSourcesButtonNeedsAThreadAndCountsTheSources(data) {
            const view = entry({ threadId: data.threadId, messageKey: "a4",
                                 texts: data.texts === "de" ? bench.germanTexts : bench.texts,
                                 message: bench.message({ role: "ASSISTANT", content: "Answer", metadata: { sources: data.sources } }) })
            const button = findChild(view, "sourcesButton")
            compare(button.visible, data.label !== "")
            if (data.label !== "")
                compare(button.text, data.label)
        }
    }
}
