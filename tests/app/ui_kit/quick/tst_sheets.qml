import QtQuick
import QtQuick.Layouts
import QtTest
import Dorvo.Forms
import Dorvo.UiKit

Item {
    id: host
    width: 1200
    height: 800

    Component {
        id: firstPage
        SheetPage {
            objectName: "firstPage"
            title: "First"
            AppText { text: "first page" }
        }
    }
    Component {
        id: secondPage
        SheetPage {
            objectName: "secondPage"
            title: "Second"
            AppText { text: "second page" }
        }
    }

    // The page under the sheets, in the theme's page colour.
    Rectangle { anchors.fill: parent; z: -1; color: Theme.colors.background }

    TestCase {
        name: "ModalSheet"
        when: windowShown

        function sheet() { return Modals.openSheets[Modals.openSheets.length - 1] }
        function closeAll() {
            while (Modals.openSheets.length > 0) {
                const s = sheet()
                s.close()
                tryVerify(() => Modals.openSheets.length === 0, 2000)
            }
        }
        function cleanup() { closeAll(); host.Window.window.width = 1200 }

        function test_openPushBackAndClose() {
            let closedWith = "pending"
            Modals.showModalSheet(host, [firstPage]).then(v => closedWith = v)
            compare(Modals.openSheets.length, 1)
            const s = sheet()
            tryCompare(s, "opened", true)
            compare(s.pages.length, 1)
            const first = s.currentPage
            compare(first.objectName, "firstPage")
            verify(!findChild(first, "sheetBackButton").visible, "no back button on the first page")

            // From inside the sheet the page is pushed, with a back button.
            Modals.showActionSheet(first, secondPage)
            compare(Modals.openSheets.length, 1)
            compare(s.pages.length, 2)
            compare(s.currentIndex, 1)
            verify(findChild(s.currentPage, "sheetBackButton").visible)

            // Going back removes the last page; on the first page it closes the modal.
            Modals.closeTopModal(s.currentPage)
            compare(s.pages.length, 1)
            compare(s.currentPage, first)
            Modals.closeTopModal(first)
            tryVerify(() => Modals.openSheets.length === 0, 2000)
            tryVerify(() => closedWith === undefined, 2000)
        }

        // WCAG's contrast ratio of two colours.
        function contrast(a, b) {
            const channel = c => c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4)
            const luminance = c => 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
            const [high, low] = [luminance(a), luminance(b)].sort((x, y) => y - x)
            return (high + 0.05) / (low + 0.05)
        }

        // In both themes the sheet's edge must be told from the dimmed page beside it.
        function test_aSheetStandsOutFromTheDimmedPage_data() {
            return [{ tag: "light", mode: "light" }, { tag: "dark", mode: "dark" }]
        }
        function test_aSheetStandsOutFromTheDimmedPage(data) {
            Theme.mode = data.mode
            tryVerify(() => Theme.dark === (data.mode === "dark"))
            wait(300)  // the theme's colours change over 200 ms
            Modals.showModalSheet(host, [firstPage])
            const s = sheet()
            tryCompare(s, "opened", true)
            wait(50)
            const picture = grabImage(host.Window.contentItem)
            const y = Math.round(s.y + s.height / 2)
            const outside = picture.pixel(Math.round(s.x) - 8, y)
            let strongest = 0
            for (let x = Math.round(s.x) - 1; x <= Math.round(s.x) + 2; ++x)
                strongest = Math.max(strongest, contrast(picture.pixel(x, y), outside))
            verify(strongest >= 1.5, "the sheet's edge has a contrast of " + strongest.toFixed(2) + " to the page")
            Theme.mode = "light"
        }

        function test_closeButtonClosesFromAnyPage() {
            Modals.showModalSheet(host, [firstPage, secondPage])
            const s = sheet()
            tryCompare(s, "opened", true)
            compare(s.currentIndex, 1)
            mouseClick(findChild(s.currentPage, "sheetCloseButton"))
            tryVerify(() => Modals.openSheets.length === 0, 2000)
        }

        function test_actionSheetWithoutOpenSheetOpensOne() {
            Modals.showActionSheet(host, secondPage)
            compare(Modals.openSheets.length, 1)
            compare(sheet().pages.length, 1)
            tryCompare(sheet(), "opened", true)
            verify(!findChild(sheet().currentPage, "sheetBackButton").visible)
        }

        function test_modalTypeByWidth() {
            Modals.showModalSheet(host, [firstPage])
            tryCompare(sheet(), "opened", true)
            verify(!sheet().bottomSheet)
            compare(sheet().width, 600)
            closeAll()
            host.Window.window.width = 500
            tryCompare(host.Window, "width", 500)
            Modals.showModalSheet(host, [firstPage])
            tryCompare(sheet(), "opened", true)
            verify(sheet().bottomSheet)
            compare(sheet().width, 500)
        }

        function test_pageWithoutActionsPadding() {
            Modals.showModalSheet(host, [firstPage])
            const page = sheet().currentPage
            compare(page.effectivePadding.bottom, 32)
            compare(page.effectivePadding.top, 24)
            verify(!page.hasActions)
        }

        function test_actionMenuAsSheetAndAsPopup() {
            const entries = [menuButton, selectable]
            Modals.showActionMenu(host, entries)
            compare(Modals.openSheets.length, 1)
            tryCompare(sheet(), "opened", true)
            compare(sheet().currentPage.title, "Actions")

            // A selectable entry on the first page closes the sheet.
            const rows = []
            const page = sheet().currentPage
            for (let i = 0; i < page.body.children.length; ++i)
                if (page.body.children[i].entry !== undefined) rows.push(page.body.children[i])
            compare(rows.length, 2)
            mouseClick(rows[1])
            compare(selectable.taps, 1)
            tryVerify(() => Modals.openSheets.length === 0, 2000)

            // With an anchor: a popup, and the sheet stack is untouched.
            let done = false
            Modals.showActionMenu(host, entries, Qt.point(0, 0)).then(() => done = true)
            compare(Modals.openSheets.length, 0)
            keyClick(Qt.Key_Escape)
            tryVerify(() => done, 2000)
        }

        function test_popupEntryOpensItsPageInAModal() {
            let done = false
            Modals.showActionMenu(host, [sharePage, menuButton], Qt.point(10, 10)).then(() => done = true)
            // The popup's top-left corner sits at the anchor; its first entry is 32 px high below a
            // 4 px padding. The popup is as wide as its widest entry, so a point near its left
            // edge hits the entry.
            wait(50)
            mouseClick(host, 30, 10 + 4 + 16)
            tryVerify(() => done, 2000)
            compare(Modals.openSheets.length, 1)
            tryCompare(sheet(), "opened", true)
            compare(sheet().currentPage.objectName, "firstPage")
        }
    }

    SheetPageMenuItem { id: sharePage; icon: 0xEB21; label: "Share"; page: firstPage }
    MenuButtonItem { id: menuButton; icon: 0xEA98; label: "Rename"; tap: () => {} }
    SelectableMenuEntry { id: selectable; property int taps: 0; label: "Pinned"; tap: () => taps++ }
}
