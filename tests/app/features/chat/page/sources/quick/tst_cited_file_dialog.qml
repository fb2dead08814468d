import QtQuick
import QtTest
import Dorvo.Knowledge.Preview
import Dorvo.Test.Sources

Item {
    id: host
    width: 900
    height: 700

    SourcesBench { id: bench }

    Component {
        id: dialogComponent
        CitedFilePreviewDialog { width: 800; height: 600; texts: bench.texts }
    }

    SignalSpy { id: closeSpy; signalName: "closeRequested" }

    TestCase {
        name: "CitedFileDialog"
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

        function test_theHeaderNamesTheCitedFileAndClosesTheDialog() {
            bench.answerDocument("Quarterly report.pdf", "INDEXED")
            bench.restart()
            const dialog = createTemporaryObject(dialogComponent, host, { fileId: "doc" })
            const name = findByName(dialog, "fileNameText")
            tryCompare(name, "text", "Quarterly report.pdf")
            closeSpy.target = dialog
            const close = findByName(dialog, "closeButton")
            waitForItemPolished(dialog)
            mouseClick(close)
            tryCompare(closeSpy, "count", 1)
        }

        function test_aFileWithoutDetailsShowsNoName() {
            bench.restart()
            const dialog = createTemporaryObject(dialogComponent, host, { fileId: "" })
            wait(50)
            compare(findByName(dialog, "fileNameText").text, "")
        }
    }
}
