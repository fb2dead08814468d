import QtQuick
import QtTest
import QtQuick.Controls.Basic
import Dorvo.UiKit
import Dorvo.Chat.Answer.Copy
import Dorvo.Test.Copy

Item {
    id: host
    width: 600
    height: 400

    CopyBench { id: bench }

    Component {
        id: copyTextComponent
        CopyTextButton { x: 20; y: 20; texts: bench.texts; content: "**Bold** ~~old~~ [site](https://x.test)" }
    }
    Component {
        id: moreOptionsComponent
        MoreCopyOptionsButton { x: 20; y: 20; texts: bench.texts; content: "# Raw\n\n*markdown*" }
    }

    SignalSpy { id: toasts; target: Toasts; signalName: "presented" }

    TestCase {
        name: "CopyButtons"
        when: windowShown

        function init() {
            bench.failing = false
            toasts.clear()
        }

        function test_copyTextCopiesOnceAndShowsTheOutcomeForTwoSeconds() {
            const button = createTemporaryObject(copyTextComponent, host)
            verify(button)
            compare(button.tooltip, "Copy text")
            compare(button.iconCode, 0xEA7A)
            compare(button.iconColor, Theme.colors.textSecondary)
            const before = bench.copies
            mouseClick(button)
            compare(bench.copies, before + 1)
            compare(bench.lastText, "Bold old site (https://x.test)")
            compare(bench.lastHtml, "<p><strong>Bold</strong> <s>old</s> <a href=\"https://x.test\">site</a></p>\n")
            compare(button.copyState, CopyControl.Success)
            compare(button.iconCode, 0xEA5E)
            compare(button.iconColor, Theme.colors.statusSuccess)
            mouseClick(button)
            compare(bench.copies, before + 1, "a second press within two seconds copies nothing")
            tryCompare(button, "copyState", CopyControl.Idle, 5000)
            mouseClick(button)
            compare(bench.copies, before + 2)
            compare(toasts.count, 0)
        }

        function test_aFailedCopyShowsTheErrorAndItsToast() {
            bench.failing = true
            const button = createTemporaryObject(copyTextComponent, host)
            mouseClick(button)
            compare(button.copyState, CopyControl.Error)
            compare(button.iconCode, 0xEA05)
            compare(button.iconColor, Theme.colors.statusError)
            tryCompare(toasts, "count", 1, 8000)
            compare(toasts.signalArguments[0][1], "Copying failed. Please select the text and copy it manually.")
            compare(toasts.signalArguments[0][2], "error")
        }

        function test_moreOptionsOffersCopyAsMarkdown() {
            const button = createTemporaryObject(moreOptionsComponent, host)
            verify(button)
            compare(button.tooltip, "More options")
            compare(button.iconCode, 0xEA95)
            compare(button.iconSize, 20)
            compare(button.menuEntries.length, 1)
            compare(button.menuEntries[0].label, "Copy as Markdown")
            compare(button.menuEntries[0].icon, 0xEC41)
            const before = bench.copies
            button.menuEntries[0].tap()
            compare(bench.copies, before + 1)
            compare(bench.lastText, "# Raw\n\n*markdown*")
            compare(button.copyState, CopyControl.Success)
            compare(button.iconSize, 24)
            button.menuEntries[0].tap()
            compare(bench.copies, before + 1, "refused while the outcome shows")
            tryCompare(button, "copyState", CopyControl.Idle, 5000)
        }

        function test_moreOptionsOpensItsMenuAtTheButton() {
            const button = createTemporaryObject(moreOptionsComponent, host)
            mouseClick(button)
            let label = null
            tryVerify(() => (label = findText(host.Window.contentItem, "Copy as Markdown")) !== null, 3000)
            const at = label.mapToItem(host, 0, 0)
            verify(at.y >= button.y + button.height - 1, "the menu opens below the button")
            keyClick(Qt.Key_Escape)
            tryVerify(() => findText(host.Window.contentItem, "Copy as Markdown") === null, 3000)
        }

        function test_aFailedMarkdownCopyShowsItsToast() {
            bench.failing = true
            const button = createTemporaryObject(moreOptionsComponent, host)
            button.menuEntries[0].tap()
            compare(button.copyState, CopyControl.Error)
            // A toast that still shows from an earlier test goes first.
            tryCompare(toasts, "count", 1, 8000)
            compare(toasts.signalArguments[0][1], "Copying failed. Please select the text and copy it manually.")
        }

        function findText(item, text) {
            if (!item || !item.visible)
                return null
            if (item.text === text)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findText(item.children[i], text)
                if (found)
                    return found
            }
            return null
        }
    }
}
