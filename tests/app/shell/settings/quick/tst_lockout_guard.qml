import QtQuick
import QtTest
import Dorvo.UiKit
import Dorvo.Shell.Settings
import Dorvo.Test.Settings

Item {
    id: host
    width: 1300
    height: 800

    AccountBench { id: bench }

    Component {
        id: guardComponent
        AccountLockoutGuard {
            anchors.fill: parent
            texts: bench.texts
            Rectangle { objectName: "guardedScreen"; anchors.fill: parent; color: "white" }
        }
    }

    TestCase {
        name: "AccountLockoutGuard"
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

        function makeGuard(path) {
            const guard = createTemporaryObject(guardComponent, host, { routePath: path })
            verify(guard)
            return guard
        }

        function lockoutPage() {
            return Modals.openSheets.length > 0 ? Modals.openSheets[0].currentPage : null
        }

        function cleanup() {
            // An active user's guard closes its sheet; any other sheet is closed here.
            if (bench.signedIn)
                bench.setUser("Ada", "Lovelace", true)
            wait(0)
            for (const sheet of Modals.openSheets.slice())
                sheet.closeWith(undefined)
            tryVerify(() => Modals.openSheets.length === 0)
        }

        function test_inactiveUserSeesTheSheet() {
            bench.signIn("Ada", "Lovelace", false)
            const guard = makeGuard("/chat")
            verify(findByName(guard, "guardedScreen"))
            tryVerify(() => Modals.openSheets.length === 1)
            verify(guard.shown)
            const page = lockoutPage()
            compare(page.objectName, "lockoutSheet")
            compare(findByName(page, "lockoutTitle").text, "Oh no, your subscription is inactive!")
            compare(page.logoutButton.text, "Logout")
            compare(page.primaryButton.text, "Contact team admin")
            compare(page.primaryButton.iconCode, 0xEAE5)
            compare(findByName(page, "safeguardImage").height, 90)
            compare(findByName(page, "safeguardImage").status, Image.Ready)

            // Neither a press outside nor Escape closes it, and it opens only once.
            mouseClick(host, 5, 5)
            keyClick(Qt.Key_Escape)
            wait(50)
            compare(Modals.openSheets.length, 1)
            bench.setUser("Ada", "Byron", false)
            wait(50)
            compare(Modals.openSheets.length, 1)
        }

        function test_activeUserAndSubscriptionPageSeeNoSheet() {
            bench.signIn("Ada", "Lovelace", true)
            const active = makeGuard("/chat")
            wait(50)
            compare(Modals.openSheets.length, 0)
            verify(!active.shown)
            active.destroy()
            wait(0)

            bench.setUser("Ada", "Lovelace", false)
            const guard = makeGuard("/settings/subscription")
            wait(50)
            compare(Modals.openSheets.length, 0)
            verify(!guard.shown)
            // Leaving the subscription page locks the user out again.
            guard.routePath = "/chat"
            tryVerify(() => Modals.openSheets.length === 1)
            guard.routePath = "/settings/subscription"
            tryVerify(() => Modals.openSheets.length === 0)
            tryVerify(() => !guard.shown)
        }

        function test_sheetClosesWhenTheUserIsActiveAgain() {
            bench.signIn("Ada", "Lovelace", false)
            const guard = makeGuard("/chat")
            tryVerify(() => Modals.openSheets.length === 1)
            bench.setUser("Ada", "Lovelace", true)
            tryVerify(() => Modals.openSheets.length === 0)
            tryVerify(() => !guard.shown)
            // And comes back when the account is deactivated once more.
            bench.setUser("Ada", "Lovelace", false)
            tryVerify(() => Modals.openSheets.length === 1)
            verify(guard.shown)
        }

        function test_logoutThroughTheSheetSignsOut() {
            bench.signIn("Ada", "Lovelace", false)
            const guard = makeGuard("/chat")
            tryVerify(() => Modals.openSheets.length === 1)
            tryVerify(() => Modals.openSheets[0].opened)
            mouseClick(lockoutPage().logoutButton)
            tryVerify(() => Modals.openSheets.length === 0)
            tryVerify(() => !bench.signedIn)
            verify(!guard.shown)
            verify(bench.identityCalls().indexOf("forgetUser") >= 0)
            wait(50)
            compare(Modals.openSheets.length, 0)
        }
    }
}
