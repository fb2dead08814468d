import QtQuick
import QtTest
import Dorvo.UiKit

// The kit's sample page holds nearly every element of the kit. Built and put through its demos
// at a mobile and a desktop width, it must work without a single QML warning (the runner fails
// the run on any binding, reference or type error).
Item {
    id: host
    width: 1200
    height: 900

    KitGalleryPage {
        id: gallery
        anchors.fill: parent
        themeMode: "light"
    }

    TestCase {
        name: "KitGallery"
        when: windowShown

        function init() {
            host.Window.window.width = 1200
            tryCompare(host.Window, "width", 1200)
        }
        function cleanup() {
            while (Modals.openSheets.length > 0) {
                Modals.popRootNavigator()
                tryVerify(() => Modals.openSheets.length === 0, 2000)
            }
        }

        function test_sheetDemos_data() {
            const rows = []
            for (const width of [500, 1200])
                for (const demo of ["sample", "form", "formModal", "confirm", "delete", "menuSheet"])
                    rows.push({ tag: demo + "@" + width, demo: demo, width: width })
            return rows
        }
        function test_sheetDemos(data) {
            host.Window.window.width = data.width
            tryCompare(host.Window, "width", data.width)
            gallery.openDemo(data.demo)
            compare(Modals.openSheets.length, 1)
            const sheet = Modals.openSheets[0]
            tryCompare(sheet, "opened", true)
            compare(sheet.bottomSheet, data.width === 500)
            verify(sheet.currentPage !== null)
            verify(sheet.currentPage.implicitHeight > 0)
        }

        function test_popupDemoClosesOnEscape() {
            let closed = false
            gallery.openDemo("popup").then(() => closed = true)
            compare(Modals.openSheets.length, 0)
            wait(50)
            keyClick(Qt.Key_Escape)
            tryVerify(() => closed, 2000)
        }

        function test_darkThemeAndToasts() {
            const light = String(Theme.colors.background)  // a copy, not a reference to the property
            gallery.themeMode = "dark"
            tryVerify(() => !Qt.colorEqual(Theme.colors.background, light), 2000)
            gallery.openDemo("toasts")
            gallery.openDemo("errorToast")
            wait(300)
            gallery.themeMode = "light"
            tryVerify(() => Qt.colorEqual(Theme.colors.background, light), 2000)
        }
    }
}
