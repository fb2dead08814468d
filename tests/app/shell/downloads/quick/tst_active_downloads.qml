import QtQuick
import QtTest
import Dorvo.Shell.Downloads

Item {
    id: host
    width: 1200
    height: 700

    Component {
        id: indicatorComponent
        ActiveDownloadsIndicator {
            width: 360
            windowWidth: 1200
            manyTitle: function (count) { return count + " aktive Downloads" }
        }
    }

    SignalSpy { id: cancelSpy; signalName: "cancelRequested" }

    TestCase {
        name: "ActiveDownloadsIndicator"
        when: windowShown

        function findByName(item, name, found) {
            if (!found)
                found = []
            if (item.objectName === name)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                findByName(item.children[i], name, found)
            return found
        }

        function make(downloads) {
            const indicator = createTemporaryObject(indicatorComponent, host, { downloads: downloads })
            verify(indicator)
            cancelSpy.clear()
            cancelSpy.target = indicator
            return indicator
        }

        function test_emptyShowsNothing() {
            const indicator = make([])
            compare(indicator.implicitWidth, 0)
            compare(indicator.implicitHeight, 0)
            verify(!indicator.visible)
        }

        function test_titleNamesOneFileOrCountsThem() {
            const one = make([{ taskId: "a", fileName: "report.pdf", progress: 0.5 }])
            compare(findByName(one, "downloadsTitle")[0].text, "report.pdf")
            const three = make([{ taskId: "a", fileName: "a.pdf", progress: 0.1 },
                                { taskId: "b", fileName: "b.pdf", progress: -1 },
                                { taskId: "c", fileName: "c.pdf", progress: 0.9 }])
            compare(findByName(three, "downloadsTitle")[0].text, "3 aktive Downloads")
        }

        function test_headerTogglesRowsAndCancelNamesTheTask() {
            const indicator = make([{ taskId: "a", fileName: "a.pdf", progress: 0.25 },
                                    { taskId: "b", fileName: "b.pdf", progress: -1 }])
            const collapsed = indicator.implicitHeight
            compare(findByName(indicator, "downloadRow").length, 0)
            mouseClick(findByName(indicator, "downloadsHeader")[0])
            verify(indicator.isExpanded)
            tryCompare(findByName(indicator, "downloadRow"), "length", 2)
            // Grows for 300 ms, then stays.
            wait(400)
            const expanded = indicator.implicitHeight
            verify(expanded > collapsed + 40)
            const bars = []
            findByName(indicator, "downloadRow").forEach(function (row) {
                for (let i = 0; i < row.children.length; ++i) {
                    const column = row.children[i]
                    for (let j = 0; j < column.children.length; ++j) {
                        if (column.children[j].indeterminate !== undefined)
                            bars.push(column.children[j])
                    }
                }
            })
            compare(bars.length, 2)
            compare(bars[0].value, 0.25)
            verify(!bars[0].indeterminate)
            verify(bars[1].indeterminate)

            mouseClick(findByName(indicator, "cancelDownload")[1])
            compare(cancelSpy.count, 1)
            compare(cancelSpy.signalArguments[0][0], "b")

            // The expanded panel as a picture in the working folder, for a look.
            let saved = false
            indicator.grabToImage(function (result) { saved = result.saveToFile("active_downloads.png") })
            tryVerify(function () { return saved }, 2000)

            mouseClick(findByName(indicator, "downloadsHeader")[0])
            verify(!indicator.isExpanded)
            tryCompare(indicator, "implicitHeight", collapsed, 1000)
        }
    }
}
