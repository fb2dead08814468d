import QtQuick
import QtTest
import Dorvo.Chat.State
import Dorvo.Chat.Page.Sources
import Dorvo.Test.Sources

Item {
    id: host
    width: 800
    height: 400

    SourcesBench { id: bench }

    Component {
        id: buttonComponent
        Item {
            property alias button: sourceButton
            property alias settings: settingsHandle
            anchors.fill: parent
            ChatSettingsHandle { id: settingsHandle }
            SourceButton {
                id: sourceButton
                y: 100
                texts: bench.texts
            }
        }
    }

    TextMetrics { id: metrics }

    TestCase {
        name: "SourceLabel"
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

        // The body style's 14 px is the largest size; 11 px the smallest before the label is cut.
        // `ratio` is the name's width in one line at 14 px over the label's width; short words keep
        // what wrapping leaves over at a line's end small.
        function test_aLongNameShrinksBeforeItIsCut_data() {
            const name = "Plans of the new team and all its jobs"
            return [
                { tag: "short name, room to spare", name: "Plan", ratio: 0,
                  shrinks: false, cut: false, lines: 1 },
                { tag: "two lines at full size", name: name, ratio: 1.5, shrinks: false, cut: false, lines: 2 },
                { tag: "too long for two lines at full size", name: name, ratio: 2.1,
                  shrinks: true, cut: false, lines: 2 },
                { tag: "too long even at the smallest size", name: name, ratio: 4,
                  shrinks: true, cut: true, lines: 2 },
            ]
        }

        function test_aLongNameShrinksBeforeItIsCut(data) {
            bench.answerDocument(data.name, "INDEXED")
            bench.restart()
            const view = createTemporaryObject(buttonComponent, host)
            tryVerify(() => view.settings.notifier !== null && bench.settingsSettled())
            view.settings.notifier.updateSourcesFromView("", ["doc1"])
            tryCompare(view.button, "label", data.name)
            const label = findByName(view.button, "sourceLabel")
            view.button.width = data.ratio > 0 ? 200 : 300
            if (data.ratio > 0) {
                metrics.font = label.font
                metrics.text = data.name
                // The label takes what the button's padding and chevron leave.
                const target = metrics.advanceWidth / data.ratio
                verify(target < 200, "the label can be at most 220 wide: " + target)
                waitForItemPolished(label.parent)
                view.button.width += target - label.width
                waitForItemPolished(label.parent)
                fuzzyCompare(label.width, target, 0.5)
            }
            for (let up = label; up; up = up.parent)
                waitForItemPolished(up)
            tryVerify(() => label.lineCount === data.lines, 1000, "lines: " + label.lineCount)
            compare(label.truncated, data.cut)
            if (data.shrinks) {
                verify(label.fontInfo.pixelSize < 14, "font " + label.fontInfo.pixelSize)
                verify(label.fontInfo.pixelSize >= 11, "font " + label.fontInfo.pixelSize)
            } else {
                compare(label.fontInfo.pixelSize, 14)
            }
            // Cut only at the smallest size.
            if (data.cut)
                compare(label.fontInfo.pixelSize, 11)
            // The label stays inside the button, before the chevron.
            const chevron = findByName(view.button, "sourceChevron")
            const labelEnd = label.mapToItem(view.button, label.width, 0).x
            const chevronStart = chevron.mapToItem(view.button, 0, 0).x
            verify(labelEnd <= chevronStart + 0.5, "label ends at " + labelEnd + ", chevron starts at " + chevronStart)
            verify(chevronStart + chevron.width <= view.button.width + 0.5)
        }
    }
}
