import QtQuick
import QtTest
import Dorvo.UiKit
import Dorvo.Chat.Answer.View
import Dorvo.Test.AnswerView

Item {
    id: host
    width: 700
    height: 900

    AnswerViewBench { id: bench }

    Component {
        id: viewComponent
        AnswerView {
            width: 640
            texts: bench.texts
        }
    }

    SignalSpy { id: tapped; signalName: "citationTapped" }

    TestCase {
        name: "AnswerView"
        when: windowShown

        function makeView(content, key) {
            const view = createTemporaryObject(viewComponent, host, { content: content, messageKey: key ?? "" })
            verify(view)
            waitForItemPolished(view.textItem)
            return view
        }

        function overlayItems(view, kind) {
            const found = []
            for (let i = 0; i < view.children.length; ++i) {
                const child = view.children[i]
                if (child.kind === kind && child.item)
                    found.push(child)
            }
            return found
        }

        function clickDocumentPoint(view, x, y, button) {
            mouseClick(view.textItem, x, y, button ?? Qt.LeftButton)
        }

        // A link opens only as http, https or mailto; a host without a scheme gets "https://";
        // script and file links and other schemes never reach the system.
        function test_linksOpenOnlyWhenSafe_data() {
            return [
                { tag: "https", link: "https://example.test/page", opened: "https://example.test/page" },
                { tag: "mailto", link: "mailto:team@example.test", opened: "mailto:team@example.test" },
                { tag: "bare host", link: "example.test/docs", opened: "https://example.test/docs" },
                { tag: "javascript", link: "javascript:alert(1)", opened: "" },
                { tag: "file", link: "file:///etc/passwd", opened: "" },
                { tag: "other scheme", link: "ftp://example.test/x", opened: "" },
            ]
        }
        function test_linksOpenOnlyWhenSafe(data) {
            const view = makeView("Go [here](" + data.link + ") now")
            const before = bench.openedLinks.length
            const text = view.textItem
            // The link's text starts after "Go ".
            const r = text.positionToRectangle(4)
            clickDocumentPoint(view, r.x + 4, r.y + r.height / 2)
            if (data.opened === "") {
                wait(50)
                compare(bench.openedLinks.length, before)
            } else {
                tryCompare(bench.openedLinks, "length", before + 1)
                compare(bench.openedLinks[before], data.opened)
            }
        }

        function test_codeBlockCopiesItsCodeAndShowsCopied() {
            const view = makeView("Intro\n\n```Python \nprint('hi')\nx = 1\n```\n\nAfter")
            tryVerify(() => overlayItems(view, "code").length === 1)
            const block = overlayItems(view, "code")[0].item
            const label = findChild(block, "copyCodeLabel")
            compare(label.text, "Copy code")
            const button = findChild(block, "copyCodeButton")
            waitForItemPolished(button)
            mouseClick(button)
            compare(bench.lastCopied, "print('hi')\nx = 1")
            compare(label.text, "Copied!")
            // The box lies around the code: the code's first character is inside it, below the header.
            const box = overlayItems(view, "code")[0]
            const codeStart = view.textItem.positionToRectangle(view.textItem.getText(0, 1000).indexOf("print"))
            verify(codeStart.y > box.y + 30 && codeStart.y < box.y + box.height,
                   "code at " + codeStart.y + ", box " + box.y + " to " + (box.y + box.height))
            tryCompare(label, "text", "Copy code", 4000)
        }

        function test_codeBlockWithoutLanguageIsLabelledCode() {
            const view = makeView("```\nplain\n```")
            tryVerify(() => overlayItems(view, "code").length === 1)
            const block = overlayItems(view, "code")[0].item
            compare(block.language, "")
            verify(findChild(block, "copyCodeLabel") !== null)
        }

        function test_aChipTapReportsItsNumberAndRect() {
            bench.putWebsiteSources([1, 2])
            const view = makeView("Fact one [1] and fact two [2], missing [7].")
            tapped.target = view
            tapped.clear()
            tryVerify(() => view.renderer.chipPosition(2) >= 0, 3000)
            // The unknown tag disappears from the text.
            verify(view.renderer.chipPosition(7) < 0)
            verify(view.textItem.getText(0, view.textItem.length).indexOf("[7]") < 0)
            const box = view.renderer.objectRect(view.renderer.chipPosition(2))
            clickDocumentPoint(view, box.x + box.width / 2, box.y + box.height / 2)
            tryCompare(tapped, "count", 1)
            compare(tapped.signalArguments[0][0], 2)
            const chip = tapped.signalArguments[0][1]
            compare(chip.height, 24)
            verify(chip.width >= 24)
            // The rectangle is the chip's own: its middle is where the click landed.
            verify(Math.abs(chip.x + chip.width / 2 - (box.x + box.width / 2)) < 1)
            // The chip may reach a little past its line; its middle stays inside the text.
            verify(chip.y + chip.height / 2 >= 0 && chip.y + chip.height / 2 <= view.height)
            compare(view.textItem.selectedText, "")
        }

        // A chip is taller than a line of text: the line keeps the height of the others, and the
        // chip stays with the word before it whatever the width.
        function test_aChipNeitherGrowsItsLineNorStartsOne() {
            bench.putWebsiteSources([1])
            const words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma tau upsilon"
            const plain = makeView(words + " " + words + " " + words)
            const cited = makeView(words + " " + words + " [1] " + words, "m-chip")
            tryVerify(() => cited.renderer.chipPosition(1) >= 0, 3000)
            waitForItemPolished(cited.textItem)
            verify(plain.textItem.lineCount > 3)
            fuzzyCompare(cited.textItem.contentHeight / cited.textItem.lineCount,
                         plain.textItem.contentHeight / plain.textItem.lineCount, 0.5)
            const chip = cited.renderer.objectRect(cited.renderer.chipPosition(1))
            compare(chip.height, 24)

            for (let width = 200; width <= 420; width += 3) {
                cited.width = width
                waitForItemPolished(cited.textItem)
                const box = cited.renderer.objectRect(cited.renderer.chipPosition(1))
                verify(box.x > 10, "the chip starts a line at the width " + width)
            }
        }

        // Qt Quick draws a picture that is alone on its line at the line's start, whatever the
        // paragraph's alignment; a display formula must still be drawn in the middle.
        function test_aDisplayFormulaIsDrawnCentred() {
            const view = makeView("Before\n\n$$x^2 + y^2 = z^2$$\n\nAfter")
            const text = () => view.textItem.getText(0, view.textItem.length)
            tryVerify(() => text().indexOf("\ufffc") >= 0, 10000, "the formula's picture arrives")
            waitForItemPolished(view.textItem)
            wait(50)
            const box = view.renderer.objectRect(text().indexOf("\ufffc"))
            verify(box.width > 20)
            const picture = grabImage(view.textItem)
            const background = picture.pixel(1, 1)
            let left = -1
            let right = -1
            for (let y = Math.ceil(box.y) + 2; y < box.y + box.height - 2; y += 2) {
                for (let x = 0; x < view.textItem.width; ++x) {
                    if (!Qt.colorEqual(picture.pixel(x, y), background)) {
                        left = left < 0 ? x : Math.min(left, x)
                        right = Math.max(right, x)
                    }
                }
            }
            verify(left >= 0, "the formula is drawn")
            fuzzyCompare((left + right) / 2, view.textItem.width / 2, 6)
        }

        // The runs of columns with ink (apart by more than 12 px) in the rows of the picture at
        // `position`, as [left, right] pairs from left to right.
        function inkRuns(view, position) {
            const box = view.renderer.objectRect(position)
            const picture = grabImage(view.textItem)
            const background = picture.pixel(1, 1)
            const inked = []
            for (let x = 0; x < view.textItem.width; ++x) {
                let any = false
                for (let y = Math.ceil(box.y) + 1; y < box.y + box.height - 1 && !any; ++y)
                    any = !Qt.colorEqual(picture.pixel(x, y), background)
                if (any)
                    inked.push(x)
            }
            const runs = []
            for (const x of inked) {
                if (runs.length > 0 && x - runs[runs.length - 1][1] <= 12)
                    runs[runs.length - 1][1] = x
                else
                    runs.push([x, x])
            }
            return runs
        }

        // A labelled equation's label sits at the text's right edge, as MathJax puts it, and
        // moves with the edge when the view gets narrower or wider; the equation stays in the middle.
        function test_anEquationsLabelSitsAtTheRightEdge() {
            const view = makeView("Before\n\n$$E = mc^2 \\tag{1}$$\n\nAfter")
            const text = () => view.textItem.getText(0, view.textItem.length)
            tryVerify(() => text().indexOf("\ufffc") >= 0, 10000, "the formula's picture arrives")
            for (const width of [640, 420, 560]) {
                view.width = width
                waitForItemPolished(view.textItem)
                const edge = view.textItem.width - view.textItem.rightPadding
                let runs = []
                tryVerify(() => {
                    runs = inkRuns(view, text().indexOf("\ufffc"))
                    return runs.length === 2 && runs[1][1] > edge - 10 && runs[1][1] <= edge
                }, 3000, "the label ends at the right edge at the width " + width)
                fuzzyCompare((runs[0][0] + runs[0][1]) / 2, edge / 2, 8)
            }
            // Without a label an equation keeps its own width.
            const plain = makeView("$$E = mc^2$$")
            const plainText = () => plain.textItem.getText(0, plain.textItem.length)
            tryVerify(() => plainText().indexOf("\ufffc") >= 0, 10000)
            verify(plain.renderer.objectRect(plainText().indexOf("\ufffc")).width < 0.3 * plain.textItem.width)
        }

        function test_imageLoadsAndShowsItsButtonsOnHover() {
            const url = bench.imageUrl("/chart.png")
            const view = makeView("Look:\n\n![chart](" + url + ")\n\nDone")
            tryVerify(() => overlayItems(view, "image").length === 1)
            const loader = overlayItems(view, "image")[0]
            const image = loader.item
            tryCompare(image, "status", Image.Ready, 10000)
            // The place in the text takes the picture's size (300 x 120 is between 140 and 500).
            tryCompare(loader, "height", 120)
            compare(loader.width, 300)
            compare(findChild(image, "failureBox"), null)
            compare(findChild(image, "imageButtons"), null, "the buttons are built on the first hover")
            mouseMove(image, 150, 60)
            let buttons = null
            tryVerify(() => (buttons = findChild(image, "imageButtons")) !== null)
            tryCompare(buttons, "opacity", 1)
            mouseMove(host, 690, 890)
            tryCompare(buttons, "opacity", 0)
        }

        // Pictures come only from http and https (and data URLs): anything else is never
        // requested, and it shows the failure box as a failed fetch does.
        function test_failingOrUnsafePicturesShowTheFailureBox_data() {
            return [
                { tag: "not found", path: "/missing.png", status: Image.Error },
                { tag: "local file", url: "file:///usr/share/pixmaps/debian-logo.png", status: Image.Null },
                { tag: "resource", url: "qrc:/qt-project.org/qmldir", status: Image.Null },
            ]
        }
        function test_failingOrUnsafePicturesShowTheFailureBox(data) {
            const url = data.url ?? bench.imageUrl(data.path)
            const view = makeView("![x](" + url + ")")
            tryVerify(() => overlayItems(view, "image").length === 1)
            const loader = overlayItems(view, "image")[0]
            const image = loader.item
            tryCompare(image, "status", data.status, 10000)
            const box = findChild(image, "failureBox")
            verify(box.visible)
            compare(box.width, 160)
            compare(loader.height, 160)
            compare(findChild(image, "imageButtons"), null)
        }
    }
}
