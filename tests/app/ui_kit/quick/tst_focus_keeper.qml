import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtTest
import Dorvo.Forms
import Dorvo.UiKit

Item {
    id: host
    width: 1200
    height: 700

    Component {
        id: longPage
        SheetPage {
            title: "Long form"
            keepFocusVisible: true
            actions: [AsyncButton { text: "Save" }]
            Repeater {
                model: 12
                TextField {
                    required property int index
                    objectName: "field" + index
                    Layout.fillWidth: true
                    Layout.preferredHeight: 60
                }
            }
        }
    }
    Component {
        id: tabbed
        FormModal {
            title: "Tabs"
            tabLabels: ["General", "Share"]
            form: FormGroup {}
            Item { implicitHeight: 40 }
            Item { implicitHeight: 40 }
        }
    }

    TestCase {
        name: "FocusKeeperAndFormModal"
        when: windowShown

        function sheet() { return Modals.openSheets[Modals.openSheets.length - 1] }
        function cleanup() {
            while (Modals.openSheets.length > 0) {
                sheet().close()
                tryVerify(() => Modals.openSheets.length === 0, 2000)
            }
        }

        function test_focusedFieldIsScrolledAboveTheActionBarAfterTheQuietPeriod() {
            Modals.showModalSheet(host, [longPage])
            const page = sheet().currentPage
            const flick = page.flickable
            // Within the quiet period (500 ms from the page's creation) nothing scrolls.
            findChild(page, "field11").forceActiveFocus()
            wait(250)
            compare(flick.contentY, 0)
            tryCompare(sheet(), "opened", true)
            verify(page.contentOverflows)
            // Afterwards a new focus brings the field's bottom above the 92-px reserve.
            wait(300)
            findChild(page, "field10").forceActiveFocus()
            tryVerify(() => flick.contentY > 0, 1000)
            const field = findChild(page, "field10")
            const bottom = field.mapToItem(flick, 0, field.height).y
            verify(bottom <= flick.height - 92 + 1, "field bottom " + bottom + " above the reserve")
            // A field that is already visible does not move the list.
            const before = flick.contentY
            findChild(page, "field9").forceActiveFocus()
            wait(250)
            compare(flick.contentY, before)
        }

        function test_formModalWithoutControllerFails() {
            Modals.showModalSheet(host, [tabbed])
            const page = sheet().currentPage
            let message = ""
            try { page.tabControllerOf() } catch (e) { message = e.message }
            verify(message.startsWith("No TabController found."), message)
            cleanup()
            // Opened with showFormModal it gets a default controller.
            Modals.showFormModal(host, tabbed)
            compare(sheet().currentPage.tabControllerOf().count, 2)
        }
    }
}
