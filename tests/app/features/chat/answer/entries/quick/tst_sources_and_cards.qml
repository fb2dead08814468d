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
    Component {
        id: panelComponent
        MessageSourcesPanel { x: 820; height: 800; texts: bench.texts }
    }

    Component {
        id: detailComponent
        SourceDetail { width: 236 }
    }
    TextMetrics { id: metrics }
    Component {
        id: lineWatcher
        // The natural widths of a text's lines but the last, as they are laid out.
        Connections {
            property var widths: []
            function onLineLaidOut(line) { if (!line.isLast) widths.push(line.implicitWidth) }
        }
    }

    function webSource(index, title) {
        return { citationIndex: index, type: "WEBSITE", website: { title: title, url: "https://" + title + ".test", faviconUrl: "" } }
    }
    function fileSource(index, id, name) {
        return { citationIndex: index, type: "FILE_RESOURCE", location: [{ type: "PAGES", pages: [3, 4] }, { type: "TIMESPAN", startMillisecond: 0, endMillisecond: 61000 }],
                 resource: { id: id, name: name, type: "FILE", size: 10, indexingStatus: "INDEXED",
                             contentType: "application/pdf", createdAt: "2024-03-07T09:00:00.000Z",
                             updatedAt: "2024-03-07T09:00:00.000Z" } }
    }
    function answer(sources, content) {
        return bench.message({ role: "ASSISTANT", content: content ?? "Answer", metadata: { sources: sources } })
    }

    TestCase {
        name: "SourcesAndCards"
        when: windowShown

        function cleanup() {
            // A sheet leaves the list once its closing animation ended.
            for (let i = Modals.openSheets.length; i > 0; --i)
                Modals.popRootNavigator()
            tryVerify(() => Modals.openSheets.length === 0, 3000)
        }

        function entry(properties) {
            const view = createTemporaryObject(entryComponent, host, properties)
            verify(view)
            return view
        }

        function test_onWideWindowsTheButtonOpensSwitchesAndClosesTheSidePanel() {
            const first = entry({ threadId: "t-wide", messageKey: "a1", message: answer([webSource(1, "alpha"), fileSource(2, "f-1", "Plan.pdf")]) })
            const second = entry({ y: 300, threadId: "t-wide", messageKey: "a2", message: answer([webSource(1, "beta")]) })
            const panel = createTemporaryObject(panelComponent, host, { threadId: "t-wide" })
            compare(panel.implicitWidth, 0)
            compare(panel.visible, false)

            const firstButton = findChild(first, "sourcesButton")
            const secondButton = findChild(second, "sourcesButton")
            waitForItemPolished(firstButton)
            mouseClick(firstButton)
            compare(bench.openSourcesCount("t-wide"), 2)
            tryCompare(panel, "implicitWidth", 276)
            compare(findChild(panel, "panelTitle").text, "Sources")
            compare(findChild(panel, "panelCount").citationIndex, 2)

            mouseClick(secondButton)
            compare(bench.openSourcesCount("t-wide"), 1, "another answer's button switches the panel")
            tryCompare(findChild(panel, "panelCount"), "citationIndex", 1)
            mouseClick(secondButton)
            compare(bench.openSourcesCount("t-wide"), -1, "the same answer's button closes it")
            tryCompare(panel, "implicitWidth", 0)

            mouseClick(firstButton)
            tryCompare(panel, "implicitWidth", 276)
            const close = findChild(panel, "panelClose")
            waitForItemPolished(close)
            mouseClick(close)
            compare(bench.openSourcesCount("t-wide"), -1)
            compare(Modals.openSheets.length, 0, "the wide window never opens a sheet")
        }

        function test_onNarrowWindowsTheButtonOpensASheetWithTheSources() {
            const view = entry({ threadId: "t-narrow", messageKey: "a3", compact: true,
                                 message: answer([fileSource(1, "f-2", "Budget.xlsx"), webSource(2, "gamma")]) })
            const button = findChild(view, "sourcesButton")
            waitForItemPolished(button)
            mouseClick(button)
            tryVerify(() => Modals.openSheets.length > 0)
            compare(bench.openSourcesCount("t-narrow"), -1, "the side panel stays closed")
            const sheet = Modals.openSheets[Modals.openSheets.length - 1]
            tryVerify(() => sheet.currentPage !== null)
            const page = sheet.currentPage
            compare(page.title, "Sources")
            compare(page.views.length, 2)
            compare(page.views[0].title, "Budget.xlsx")
            compare(page.views[0].actionLabel, "View file")
            compare(page.views[1].actionLabel, "Open website")
            tryVerify(() => findChild(page, "sourceActionButton") !== null)
        }

        function test_aLongAddressWrapsAfterASeparatorAndOpensAsGiven() {
            const address = "https://www.example.org/semantic-versioning/releases?tag=major-minor-patch"
            let opened = ""
            const detail = createTemporaryObject(detailComponent, host, {
                view: { kind: "webSource", detailLines: [address] }, openLink: url => { opened = url } })
            const link = findChild(detail, "sourceLink")
            verify(link.lineCount > 1, "the address takes more than one line at the panel's width")
            metrics.font = link.font
            // Every line but the last must end right after a separator: its natural width is
            // that of the address up to some separator, never a cut inside a word.
            const ends = []
            for (let i = 0; i < address.length; ++i) {
                if ("/?&=#.-_".includes(address[i]) && !"/?&=#.-_".includes(address[i + 1] ?? "")) {
                    metrics.text = address.slice(0, i + 1)
                    ends.push(metrics.advanceWidth)
                }
            }
            const watcher = createTemporaryObject(lineWatcher, host, { target: link })
            link.width = 235  // lays the text out again
            tryVerify(() => watcher.widths.length > 0)
            let consumed = 0
            for (const width of watcher.widths) {
                consumed += width
                verify(ends.some(end => Math.abs(end - consumed) < 1.5), "a line ends inside a word at " + consumed)
            }
            verify(link.contentWidth <= link.width)

            waitForItemPolished(link)
            mouseClick(link)
            compare(opened, address, "the tap opens the address, not the text shown")
        }

        function test_aChipOpensThePopupOfTheCitedSourceOfTheWholeThread() {
            bench.setHistory("t-cite", [
                { role: "USER", content: "Q1" },
                { role: "ASSISTANT", content: "First [1]", metadata: { sources: [fileSource(1, "f-9", "Report.pdf")] } },
                { role: "USER", content: "Q2" },
                { role: "ASSISTANT", content: "Second [1]", metadata: { sources: [webSource(1, "later")] } }
            ])
            const view = entry({ threadId: "t-cite", messageKey: "a4", message: answer([webSource(1, "later")], "Second [1]") })
            const answerView = findChild(view, "answerView")
            const entryItem = findAssistant(view)
            verify(entryItem)
            // The sources arrive with the thread's history.
            let popup = null
            tryVerify(() => { popup = entryItem.showCitation(1, Qt.rect(10, 10, 24, 24)); return popup !== null }, 3000)
            tryCompare(popup, "opened", true)
            compare(findChild(popup.contentItem, "popupTitle").text, "Report.pdf", "index 1 is the thread's first source with it")
            compare(popup.view.detailLines[0], "Pages: 3, 4")
            compare(popup.view.detailLines[1], "Timespan: 00:00:00 - 00:01:01")
            compare(popup.view.actionLabel, "View file")
            // As tall as its content and padding.
            verify(popup.contentItem.implicitHeight > 0)
            compare(popup.height, popup.contentItem.implicitHeight + 32)
            const anchor = answerView.mapToItem(null, 10, 34)
            compare(popup.anchor.x, anchor.x)
            compare(popup.anchor.y, anchor.y)
            popup.close()

            compare(entryItem.showCitation(7, Qt.rect(0, 0, 24, 24)), null, "a number no source has shows nothing")
        }

        // The cards of a live activity list, in order.
        function cardsOf(list) {
            const column = findChild(list, "cards")
            const cards = []
            for (let i = 0; i < column.children.length; ++i)
                if (column.children[i].card !== undefined)
                    cards.push(column.children[i])
            return cards
        }

        function findAssistant(view) {
            for (let i = 0; i < view.children.length; ++i) {
                const loader = view.children[i]
                if (loader.item && loader.item.showCitation)
                    return loader.item
            }
            return null
        }

        function test_theLiveCardsShowWebSearchesFirstAndOpenOnlyWhenFinished() {
            const view = entry({ threadId: "t1", messageKey: "live-1", isStreaming: true,
                                 message: bench.message({ role: "ASSISTANT", content: "" }) })
            bench.startToolCall("live-1", "Weather", "forecast")
            bench.startToolCall("live-1", "Mail", "send")
            bench.startWebSearch("live-1", "ws-1", "weather berlin")
            const list = findChild(view, "streamActivity")
            tryCompare(list, "cardCount", 3)
            const column = findChild(list, "cards")
            const cards = cardsOf(list)
            compare(cards.length, 3)
            verify(cards[0].statusText !== undefined, "the web search comes first")
            compare(cards[0].statusText, "Searching the web")
            compare(findChild(cards[0], "requestText").text, "Search: weather berlin")
            compare(cards[1].card.title, "Weather • forecast")
            compare(cards[2].card.title, "Mail • send")
            // The column places its cards on the next polish.
            tryVerify(() => cards[1].y - (cards[0].y + cards[0].height) === 12, 2000, "12 px between cards")
            compare(cards[2].y - (cards[1].y + cards[1].height), 12)
            compare(column.x, 52)

            const header = findChild(cards[1], "header")
            tryVerify(() => header.width > 0, 2000, "the layout placed the card")
            mouseClick(header)
            compare(cards[1].expanded, false, "a running call does not open")

            bench.finishToolCall("live-1", "Weather", "forecast", true, { temp: 21 }, "CONNECTION_ERROR")
            let weather = null
            tryVerify(() => { weather = cardsOf(list).filter(c => c.card.title === "Weather • forecast")[0]; return weather && weather.finished })
            verify(weather.failed, "an error fails a call that reports success")
            const weatherHeader = findChild(weather, "header")
            tryVerify(() => weatherHeader.width > 0, 2000, "the layout placed the card")
            mouseClick(weatherHeader)
            verify(weather.expanded)
            const notice = findChild(weather, "errorNotice")
            verify(notice.visible)
            compare(notice.message, "Connection failed. The tool could not be reached.")
            compare(findChild(weather, "requestBox").text, "{\n  \"city\": \"Berlin\"\n}")
            compare(findChild(weather, "responseBox").text, "{\n  \"temp\": 21\n}")
            // The details are placed on the next polish.
            tryVerify(() => notice.y < findChild(weather, "requestBox").y, 2000, "the error stands above the request")
        }

        function test_anOpenedLiveCardStaysOpenWhileTheAnswerGoesOn() {
            const key = "live-open"
            const view = entry({ threadId: "t1", messageKey: key, isStreaming: true,
                                 message: bench.message({ role: "ASSISTANT", content: "" }) })
            const list = findChild(view, "streamActivity")
            bench.startWebSearch(key, "ws-1", "weather berlin")
            bench.finishWebSearch(key, "ws-1", "weather berlin", true, [{ title: "A", url: "https://a.test", faviconUrl: "" }])
            bench.startToolCall(key, "Weather", "forecast")
            bench.finishToolCall(key, "Weather", "forecast", true, "Sunny")
            tryCompare(list, "cardCount", 2)
            const opened = cardsOf(list)
            for (const card of opened) {
                const header = findChild(card, "header")
                tryVerify(() => card.finished && header.width > 0, 2000, "the layout placed the finished card")
                mouseClick(header)
                verify(card.expanded)
            }
            // Each later event of the stream: the opened cards stay, open, as they were.
            const events = [
                ["another tool call starts", () => bench.startToolCall(key, "Mail", "send"), 3],
                ["another web search starts", () => bench.startWebSearch(key, "ws-2", "news"), 4],
                ["text arrives", () => { view.message = bench.message({ role: "ASSISTANT", content: "The weather [1]" }) }, 4],
                ["the tool call finishes", () => bench.finishToolCall(key, "Mail", "send", false, "refused"), 4],
                ["the web search finishes", () => bench.finishWebSearch(key, "ws-2", "news", true, []), 4],
                ["the stream ends", () => { view.isStreaming = false }, 4]
            ]
            for (const [what, happen, count] of events) {
                happen()
                tryCompare(list, "cardCount", count, 2000, what)
                const cards = cardsOf(list)
                verify(cards.indexOf(opened[0]) >= 0 && cards.indexOf(opened[1]) >= 0, what + ": the cards were kept")
                verify(opened[0].expanded && opened[1].expanded, what + ": the cards stay open")
            }
            const mail = cardsOf(list).filter(c => c.card.title === "Mail • send")[0]
            verify(mail.finished && mail.failed, "a changed card shows its new state")
            verify(!mail.expanded, "a card opens only when the user opens it")
        }

        function test_aFinishedWebSearchCountsItsResults_data() {
            return [
                { tag: "none", succeeded: true, sites: [], count: "No results", notice: "noWebsitesNotice" },
                { tag: "one", succeeded: true, sites: [{ title: "", url: "https://www.example.test/a", faviconUrl: "" }], count: "1 result", notice: "resultsBox" },
                { tag: "two", succeeded: true, sites: [{ title: "A", url: "https://a.test", faviconUrl: "" }, { title: "B", url: "https://b.test", faviconUrl: "" }], count: "2 results", notice: "resultsBox" },
                { tag: "failed", succeeded: false, sites: [{ title: "A", url: "https://a.test", faviconUrl: "" }], count: "1 result", notice: "failedNotice" }
            ]
        }
        function test_aFinishedWebSearchCountsItsResults(data) {
            const key = "search-" + data.tag
            const view = entry({ threadId: "t1", messageKey: key, isStreaming: true, message: bench.message({ role: "ASSISTANT", content: "" }) })
            bench.startWebSearch(key, "ws", "q")
            bench.finishWebSearch(key, "ws", "q", data.succeeded, data.sites)
            const list = findChild(view, "streamActivity")
            let card = null
            tryVerify(() => { card = cardsOf(list)[0]; return card && card.finished })
            compare(findChild(card, "resultCount").text, data.count)
            compare(card.statusText, data.succeeded ? "Web searched" : "Web search failed")
            const header = findChild(card, "header")
            tryVerify(() => header.width > 0, 2000, "the layout placed the card")
            mouseClick(header)
            verify(card.expanded)
            verify(findChild(card, data.notice).visible, data.notice)
            card.mobile = true
            compare(findChild(card, "resultCount").text, String(data.sites.length))
        }

        function test_aResultWithoutTitleShowsItsHostAndThePlaceholderIcon() {
            const key = "search-host"
            const view = entry({ threadId: "t1", messageKey: key, isStreaming: true, message: bench.message({ role: "ASSISTANT", content: "" }) })
            bench.startWebSearch(key, "ws", "q")
            bench.finishWebSearch(key, "ws", "q", true, [{ title: "", url: "https://www.example.test/a", faviconUrl: "" }])
            const list = findChild(view, "streamActivity")
            let card = null
            tryVerify(() => { card = cardsOf(list)[0]; return card && card.finished })
            const header = findChild(card, "header")
            tryVerify(() => header.width > 0, 2000, "the layout placed the card")
            mouseClick(header)
            tryVerify(() => findChild(card, "resultTitle") !== null)
            compare(findChild(card, "resultTitle").text, "example.test")
            compare(findChild(card, "resultHost").text, "example.test")
            verify(findChild(card, "faviconPlaceholder").visible)
        }

        function test_aStoredCardLinesUpWithTheAnswerText() {
            const view = entry({ threadId: "t1", messageKey: "stored",
                                 message: bench.message({ role: "WEB_SEARCH", content: "",
                                     metadata: { webSearchFinished: { webSearchCallId: "w", isWebSearchSucceeded: true,
                                                 webSearchRequest: { type: "FETCH", url: "https://x.test" },
                                                 webSearchResult: { websites: [] } } } }) })
            let card = null
            tryVerify(() => { card = findChild(view, "statusText"); return card !== null })
            compare(card.text, "Web searched")
            compare(findChild(view, "requestText").text, "Fetch: https://x.test")
            const header = findChild(view, "header")
            compare(header.mapToItem(view, 0, 0).x, 16 + 40 + 12)
        }

        function test_theAvatarFollowsTheFocusRoom_data() {
            return [
                { tag: "no room", room: "", shown: "productLogo" },
                { tag: "room", room: "room-Sales", shown: "roomAvatar" },
                { tag: "room fails", room: "room-fails", shown: "productLogo" },
                { tag: "room loads", room: "room-slow", shown: "roomPlaceholder" }
            ]
        }
        function test_theAvatarFollowsTheFocusRoom(data) {
            const view = entry({ threadId: "t1", messageKey: "av", focusRoomId: data.room, message: answer([]) })
            tryVerify(() => findChild(view, data.shown).visible, 3000, data.shown)
            if (data.shown === "roomAvatar")
                compare(findChild(view, "roomAvatar").name, "Sales")
            if (data.shown === "productLogo")
                compare(findChild(view, "productLogo").status, Image.Ready)
            checkOnlyShown(view, data.shown)
        }
        function checkOnlyShown(view, shown) {
            for (const name of ["productLogo", "roomAvatar", "roomPlaceholder"])
                compare(findChild(view, name).visible, name === shown, name)
        }

        function test_theRoomAvatarNamesItsRoomWhileHovered() {
            const view = entry({ threadId: "t1", messageKey: "av-tip", focusRoomId: "room-Sales", message: answer([]) })
            const avatar = findChild(view, "roomAvatar")
            tryVerify(() => avatar.visible, 3000)
            const loader = findChild(avatar, "roomTooltipLoader")
            verify(!loader.active, "no tooltip before the pointer comes")
            waitForItemPolished(avatar)
            mouseMove(avatar, avatar.width / 2, avatar.height / 2)
            tryCompare(loader, "active", true)
            compare(loader.item.text, "Sales")
            tryCompare(loader.item, "visible", true)
            mouseMove(view, 0, 0)
            tryCompare(loader, "active", false)
        }

        function test_aRoomThatReloadsKeepsItsAvatar() {
            const view = entry({ threadId: "t1", messageKey: "av-reload", focusRoomId: "room-reloads", message: answer([]) })
            tryVerify(() => findChild(view, "roomAvatar").visible, 3000)
            bench.reloadFocusRoom("room-reloads")
            tryVerify(() => bench.focusRoomLoads("room-reloads") === 2, 3000, "the room is asked for again")
            wait(50)
            checkOnlyShown(view, "roomAvatar")
            compare(findChild(view, "roomAvatar").name, "reloads")
        }
    }
}
