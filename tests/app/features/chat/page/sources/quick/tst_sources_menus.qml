import QtQuick
import QtTest
import Dorvo.UiKit
import Dorvo.Chat.State
import Dorvo.Chat.Page.Sources
import Dorvo.Knowledge.Picker
import Dorvo.Test.Sources

Item {
    id: host
    width: 1200
    height: 800

    SourcesBench { id: bench }

    Component {
        id: controls
        Item {
            property alias source: sourceButton
            property alias tools: toolsButton
            property alias web: webButton
            property alias settings: settingsHandle
            anchors.fill: parent
            ChatSettingsHandle { id: settingsHandle }
            Row {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 40
                spacing: 8
                SourceButton { id: sourceButton; texts: bench.texts }
                ToolsButton { id: toolsButton; texts: bench.texts }
                WebSearchButton { id: webButton; texts: bench.texts }
            }
        }
    }

    Component {
        id: pickerComponent
        ResourcePickerDialog {
            width: 400
            texts: bench.texts
            scope: "all"
        }
    }

    TestCase {
        name: "SourcesMenus"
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

        function countByPrefix(item, prefix) {
            if (!item)
                return 0
            let count = item.visible && String(item.objectName || "").startsWith(prefix) ? 1 : 0
            const children = item.children || []
            for (let i = 0; i < children.length; ++i)
                count += countByPrefix(children[i], prefix)
            return count
        }

        function makeControls() {
            bench.restart()
            const view = createTemporaryObject(controls, host)
            verify(view)
            tryVerify(() => view.settings.notifier !== null && view.source.label !== "")
            return view
        }

        // Rows that just arrived are placed once their layouts are polished, inner ones first.
        function clickItem(item) {
            verify(item, "nothing to click")
            for (let up = item; up; up = up.parent)
                waitForItemPolished(up)
            mouseClick(item)
        }

        function test_webSearchTogglesAndTwiceReturns() {
            const view = makeControls()
            const button = findByName(view.web, "webSearchButton")
            verify(!view.settings.notifier.isWebSearchEnabled)
            clickItem(button)
            tryVerify(() => view.settings.notifier.isWebSearchEnabled)
            verify(view.web.webSearchEnabled)
            clickItem(button)
            tryVerify(() => !view.settings.notifier.isWebSearchEnabled)
        }

        function test_sourceMenuOpensLeftOfTheButtonAndChoosesAMode() {
            const view = makeControls()
            compare(view.source.label, "All sources")
            clickItem(findByName(view.source, "sourceButton"))
            const popup = view.source.menu
            tryVerify(() => popup.opened)
            // Wide layout: the card's right edge at the button's right edge, above it.
            const button = findByName(view.source, "sourceButton")
            const topRight = button.mapToItem(null, button.width, 0)
            fuzzyCompare(popup.x + popup.width, topRight.x, 1)
            fuzzyCompare(popup.y + popup.height, topRight.y - 8, 1)
            verify(popup.width <= 480)

            const aiRow = findByName(popup.contentItem, "sourceModeAiOnly")
            verify(aiRow)
            clickItem(aiRow)
            tryVerify(() => !popup.visible)
            tryCompare(view.settings.notifier, "chatMode", "AI_ONLY")
            tryCompare(view.source, "label", "AI knowledge")
        }

        function test_aTapOutsideClosesTheMenuWithoutAChange() {
            const view = makeControls()
            clickItem(findByName(view.source, "sourceButton"))
            tryVerify(() => view.source.menu.opened)
            mouseClick(host, 20, 20)
            tryVerify(() => !view.source.menu.visible)
            compare(view.settings.notifier.chatMode, "KNOWLEDGEBASE_ACCESSIBLE_TO_USER")
        }

        function test_pickingADocumentSelectsItAndNamesTheButton() {
            bench.answerChildren(0, 3, false)
            bench.answerDocument("Document 1", "PROCESSING")
            const view = makeControls()
            clickItem(findByName(view.source, "sourceButton"))
            const popup = view.source.menu
            tryVerify(() => popup.opened)
            tryVerify(() => findByName(popup.contentItem, "expand_t1") !== null)
            clickItem(findByName(popup.contentItem, "expand_t1"))
            tryVerify(() => findByName(popup.contentItem, "treeRow_doc1") !== null)
            clickItem(findByName(popup.contentItem, "treeRow_doc1"))
            tryVerify(() => !popup.visible)
            compare(view.settings.notifier.chatMode, "SELECTION")
            compare(view.settings.notifier.selectedResourceIds, ["doc1"])
            // The document is still being processed: named, tinted, with the warning.
            tryCompare(view.source, "label", "Document 1")
            tryVerify(() => view.source.warn)
            verify(findByName(view.source, "sourceWarning").visible)
        }

        function test_theToolMenuTicksSearchesAndKeepsItsLinkWhole() {
            bench.answerTools(["Weather", "CRM"])
            const view = makeControls()
            host.width = 320
            clickItem(findByName(view.tools, "toolsButton"))
            const popup = view.tools.menu
            tryVerify(() => popup.opened)
            verify(popup.width <= 320)
            verify(popup.x >= 12 && popup.x + popup.width <= host.width - 12 + 0.5)
            tryVerify(() => findByName(popup.contentItem, "toolRow_weather") !== null)
            compare(countByPrefix(popup.contentItem, "toolRow_"), 2)

            // The link to the tools page is not cut off by the narrow card.
            const link = findByName(popup.contentItem, "manageToolsLink")
            const linkRight = link.mapToItem(popup.contentItem, link.width, 0).x
            verify(linkRight <= popup.contentItem.width + 0.5, "link ends at " + linkRight)
            // Its icon and text keep their whole width (the heading gives way instead).
            const linkContent = findByName(link, "manageToolsContent")
            verify(linkContent.implicitWidth > 60)
            verify(link.width >= linkContent.implicitWidth, "link is " + link.width + " wide")

            clickItem(findByName(popup.contentItem, "toolRow_weather"))
            tryCompare(view.settings.notifier, "selectedToolIds", ["weather"])
            verify(view.tools.hasSelection)

            const search = findByName(popup.contentItem, "toolSearchField")
            search.text = "wea"
            tryVerify(() => countByPrefix(popup.contentItem, "toolRow_") === 1)
            search.text = "zz"
            tryVerify(() => findByName(popup.contentItem, "noToolsText").visible)

            clickItem(link)
            tryVerify(() => !popup.visible)
            compare(bench.location, "/chat/tools")
            host.width = 1200
        }

        function openToolMenu(view) {
            clickItem(findByName(view.tools, "toolsButton"))
            const popup = view.tools.menu
            tryVerify(() => popup.opened)
            return popup
        }

        // Closes the menu and waits until its tool list is gone, so that the next menu loads it anew.
        function closeMenu(popup) {
            mouseClick(host, 20, 20)
            tryVerify(() => !popup.visible)
            tryVerify(() => !bench.toolsAlive())
        }

        function test_theToolMenuShowsLoadingFailureAndGoneTools() {
            bench.answerTools(["Weather", "CRM"], 600)
            const view = makeControls()
            let popup = openToolMenu(view)
            // Three skeleton rows until the list arrives, then the tools in their place.
            tryVerify(() => countByPrefix(popup.contentItem, "toolSkeleton") === 3)
            verify(!findByName(popup.contentItem, "noToolsText").visible)
            tryVerify(() => countByPrefix(popup.contentItem, "toolRow_") === 2, 3000)
            compare(countByPrefix(popup.contentItem, "toolSkeleton"), 0)
            clickItem(findByName(popup.contentItem, "toolRow_weather"))
            tryCompare(view.settings.notifier, "selectedToolIds", ["weather"])
            verify(!findByName(findByName(popup.contentItem, "toolRow_weather"), "toolMissingWarning").visible)
            closeMenu(popup)

            // The selected tool is gone from the user's list: it stays, first, with its warning.
            bench.answerTools(["CRM"])
            popup = openToolMenu(view)
            tryVerify(() => countByPrefix(popup.contentItem, "toolRow_") === 2 && findByName(popup.contentItem, "toolRow_crm") !== null)
            const gone = findByName(popup.contentItem, "toolRow_weather")
            verify(findByName(gone, "toolMissingWarning").visible)
            verify(gone.checked)
            verify(gone.mapToItem(popup.contentItem, 0, 0).y < findByName(popup.contentItem, "toolRow_crm").mapToItem(popup.contentItem, 0, 0).y)
            // Clearing it removes it from the selection and from the menu.
            clickItem(gone)
            tryCompare(view.settings.notifier, "selectedToolIds", [])
            tryVerify(() => countByPrefix(popup.contentItem, "toolRow_") === 1)
            closeMenu(popup)

            // A failed list shows the load-error view instead of rows or the empty text.
            bench.failTools()
            popup = openToolMenu(view)
            tryVerify(() => findByName(popup.contentItem, "toolLoadError").visible)
            compare(countByPrefix(popup.contentItem, "toolRow_"), 0)
            compare(countByPrefix(popup.contentItem, "toolSkeleton"), 0)
            verify(!findByName(popup.contentItem, "noToolsText").visible)
            closeMenu(popup)
        }

        function test_aFolderOpensIntoPagesOfTen() {
            bench.restart()
            bench.answerChildren(0, 10, true)
            const picker = createTemporaryObject(pickerComponent, host)
            tryVerify(() => findByName(picker, "expand_t2") !== null)
            clickItem(findByName(picker, "expand_t2"))
            tryVerify(() => countByPrefix(picker, "treeRow_doc") === 10)
            const more = findByName(picker, "showMore_t2")
            tryVerify(() => more.visible)

            bench.answerChildren(10, 4, false)
            clickItem(more)
            tryVerify(() => countByPrefix(picker, "treeRow_doc") === 14)
            tryVerify(() => !findByName(picker, "showMore_t2").visible)
            const asked = bench.childRequests()
            compare(asked.length, 2)
            verify(asked[0].indexOf("pageSize=10") >= 0 && asked[0].indexOf("parentId=t2") >= 0, asked[0])
            verify(asked[1].indexOf("pageToken=after10") >= 0, asked[1])
        }

        function test_thePickerReportsAPickAndMarksIt() {
            bench.restart()
            bench.answerChildren(0, 2, false)
            const picker = createTemporaryObject(pickerComponent, host)
            const picked = []
            picker.selected.connect(node => picked.push(node))
            tryVerify(() => findByName(picker, "treeRow_t1") !== null)
            clickItem(findByName(picker, "treeRow_t1"))
            compare(picked.length, 1)
            compare(picked[0].id, "t1")
            compare(picked[0].depth, 0)
            compare(picker.selection, "t1")
            // The personal space comes first, named in the current language.
            verify(findByName(picker, "treeRow_personal") !== null)
        }
    }
}
