import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtTest
import Dorvo.UiKit
import Dorvo.Shell.Routing
import Dorvo.Shell.Settings.Layout
import Dorvo.Test.Settings

Item {
    id: host
    width: 1300
    height: 800

    SettingsBench { id: bench }

    Component {
        id: viewComponent
        AppRouterView {
            anchors.fill: parent
            router: bench.router
            texts: bench.texts
        }
    }

    SignalSpy { id: toastSpy; target: Toasts; signalName: "presented" }

    TestCase {
        name: "SettingsMenu"
        when: windowShown

        function findWhere(item, test) {
            if (!item)
                return null
            if (test(item))
                return item
            const children = item.children || []
            for (let i = 0; i < children.length; ++i) {
                const found = findWhere(children[i], test)
                if (found)
                    return found
            }
            return null
        }

        function findByName(item, name) {
            return findWhere(item, candidate => candidate.objectName === name)
        }

        // True once no item under `item` waits for its layout (views lay out on the next frame).
        function polished(item) {
            if (!item)
                return true
            if (isPolishScheduled(item))
                return false
            const children = item.children || []
            for (let i = 0; i < children.length; ++i) {
                if (!polished(children[i]))
                    return false
            }
            return true
        }

        // The menu in the side panel of a wide window, for a user of `role`.
        function showMenu(options) {
            bench.start(Object.assign({ role: "ADMIN", language: "en" }, options || {}))
            const view = createTemporaryObject(viewComponent, host)
            verify(view)
            bench.go("/settings/personal")
            const layout = findByName(view, "settingsShell")
            verify(layout && layout.sidePanel)
            toastSpy.clear()
            tryVerify(() => polished(view))
            return layout.sidePanel.menu
        }

        // The names of the shown headers and tiles, top to bottom.
        function shownEntries(menu) {
            const column = menu.contentItem.children[0]
            const shown = []
            for (let i = 0; i < column.children.length; ++i) {
                const child = column.children[i]
                if (!child.visible)
                    continue
                if (child.objectName.startsWith("menuTile_"))
                    shown.push({ name: child.objectName.substring(9), y: child.y })
                else if (child.objectName.startsWith("menuHeader_"))
                    shown.push({ name: "#" + child.objectName.substring(11), y: child.y })
            }
            shown.sort((a, b) => a.y - b.y)
            return shown.map(entry => entry.name)
        }

        // The popup item of an open action menu's entry.
        function popupEntry(label) {
            return findWhere(T.Overlay.overlay, item => item.entry !== undefined && item.entry !== null
                             && item.entry.label === label && item.visible)
        }

        function cleanup() {
            for (const sheet of Modals.openSheets.slice())
                sheet.closeWith(undefined)
            tryVerify(() => Modals.openSheets.length === 0)
            for (let i = 0; i < toastSpy.count; ++i)
                Toasts.requestClose(toastSpy.signalArguments[i][0])
            toastSpy.clear()
        }

        function test_entriesByRoleAndDeployment_data() {
            const links = ["getMobileApp", "support", "privacyPolicy", "terms", "logout"]
            return [
                { tag: "administrator", role: "ADMIN", onPremise: false,
                  entries: ["#account", "personal", "preferences", "#company", "people", "teamspaces", "subscription"].concat(links) },
                { tag: "member", role: "USER", onPremise: false,
                  entries: ["#account", "personal", "preferences"].concat(links) },
                { tag: "administrator on premise", role: "ADMIN", onPremise: true,
                  entries: ["#account", "personal", "preferences", "#company", "people", "teamspaces"].concat(links) },
                { tag: "member on premise", role: "USER", onPremise: true,
                  entries: ["#account", "personal", "preferences"].concat(links) }
            ]
        }

        function test_entriesByRoleAndDeployment(data) {
            const menu = showMenu({ role: data.role, onPremise: data.onPremise })
            compare(shownEntries(menu), data.entries)
            compare(findByName(menu, "menuHeader_account").text, "Account")
            const logout = findByName(menu, "menuTile_logout")
            verify(logout.destructive)
            compare(logout.title, "Logout")
            // Wide: narrow margins and no chevrons.
            compare(findByName(menu, "menuTile_personal").mapToItem(menu, 0, 0).x, 8)
            compare(findByName(menu, "menuTile_personal").trailingIcon, 0)
            for (const name of ["support", "privacyPolicy", "terms"])
                compare(findByName(menu, "menuTile_" + name).trailingIcon, 0xEA99, name)
        }

        function test_menuFollowsTheDeploymentAsItChanges() {
            const menu = showMenu({ role: "ADMIN" })
            verify(findByName(menu, "menuTile_subscription").visible)
            bench.storePreference("apiBaseUrl", "https://api.company.example/v1")
            tryVerify(() => !findByName(menu, "menuTile_subscription").visible)
            verify(findByName(menu, "menuTile_people").visible)
            tryVerify(() => polished(menu))
            compare(shownEntries(menu).slice(0, 6), ["#account", "personal", "preferences", "#company", "people", "teamspaces"])
        }

        function test_groupHeaderAndDividerSpacing() {
            const menu = showMenu({ role: "ADMIN" })
            const header = findByName(menu, "menuHeader_account")
            const personal = findByName(menu, "menuTile_personal")
            compare(header.mapToItem(menu, 0, 0).y, 8)
            compare(personal.mapToItem(menu, 0, 0).y, 8 + header.height + 4)
            // A divider of 24 between the subscription entry and the mobile apps.
            const subscription = findByName(menu, "menuTile_subscription")
            const mobile = findByName(menu, "menuTile_getMobileApp")
            compare(mobile.y - (subscription.y + subscription.height), 24)
        }

        function test_storePageThatCannotBeOpenedGivesTheErrorToastAndClosesTheMenu_data() {
            return [
                { tag: "App Store", label: "App Store" },
                { tag: "Google Play", label: "Google Play" }
            ]
        }

        function test_storePageThatCannotBeOpenedGivesTheErrorToastAndClosesTheMenu(data) {
            const menu = showMenu()
            bench.setOpenSucceeds(false)
            const tile = findByName(menu, "menuTile_getMobileApp")
            mouseClick(tile)
            tryVerify(() => popupEntry(data.label) !== null)
            // As wide as the tile at least, 350 at most (the entries span the menu's width).
            const entry = popupEntry(data.label)
            verify(entry.width >= tile.width, entry.width + " < " + tile.width)
            verify(entry.width <= 350)
            // Under the tile.
            compare(entry.mapToItem(null, 0, 0).x, tile.mapToItem(null, 0, 0).x)
            verify(entry.mapToItem(null, 0, 0).y >= tile.mapToItem(null, 0, tile.height).y)
            verify(popupEntry(data.label === "App Store" ? "Google Play" : "App Store") !== null)

            mouseClick(popupEntry(data.label))
            tryCompare(toastSpy, "count", 1)
            compare(toastSpy.signalArguments[0][1], "Unable to open the store page. Please try again later.")
            compare(toastSpy.signalArguments[0][2], "error")
            verify(bench.logMessages().indexOf("Failed to open store page") >= 0)
            compare(bench.openedUrls.length, 1)
            tryVerify(() => popupEntry(data.label) === null)
        }

        function test_storePageThatOpensNeedsNoToast() {
            const menu = showMenu()
            mouseClick(findByName(menu, "menuTile_getMobileApp"))
            tryVerify(() => popupEntry("App Store") !== null)
            mouseClick(popupEntry("App Store"))
            tryVerify(() => popupEntry("App Store") === null)
            compare(bench.openedUrls.length, 1)
            compare(bench.openedUrls[0], menu.model.appStoreUrl)
            wait(50)
            compare(toastSpy.count, 0)
            verify(bench.logMessages().indexOf("Failed to open store page") < 0)
        }

        function test_linksOpenTheirConfiguredPages() {
            const menu = showMenu()
            mouseClick(findByName(menu, "menuTile_privacyPolicy"))
            mouseClick(findByName(menu, "menuTile_terms"))
            compare(bench.openedUrls, [menu.model.privacyPolicyUrl, menu.model.termsUrl])
            mouseClick(findByName(menu, "menuTile_support"))
            tryCompare(bench.openedUrls, "length", 3)
            verify(bench.openedUrls[2].startsWith("mailto:"), bench.openedUrls[2])
            verify(bench.openedUrls[2].indexOf("subject=Support%20request") >= 0, bench.openedUrls[2])
        }

        function logoutPage(menu) {
            mouseClick(findByName(menu, "menuTile_logout"))
            tryVerify(() => Modals.openSheets.length === 1)
            const sheet = Modals.openSheets[0]
            tryVerify(() => sheet.opened)
            tryVerify(() => polished(sheet.contentItem))
            const page = sheet.currentPage
            compare(page.objectName, "logoutConfirmPage")
            return page
        }

        function test_logoutAsksFirst() {
            const menu = showMenu()
            const page = logoutPage(menu)
            compare(page.title, "Logout")
            compare(page.message, "Are you sure you want to logout? You will be redirected to the login screen.")
            compare(page.confirmLabel, "Logout")
            compare(page.headerIcon, 0xEBA8)
            verify(Qt.colorEqual(page.headerIconColor, Theme.colors.danger))
            verify(Qt.colorEqual(page.confirmColor, Theme.colors.danger))

            mouseClick(findByName(page, "confirmCancelButtonWide"))
            tryVerify(() => Modals.openSheets.length === 0)
            wait(50)
            verify(bench.logMessages().indexOf("Starting OIDC logout process") < 0)
            compare(bench.identityCalls().indexOf("forgetUser"), -1)
            compare(toastSpy.count, 0)
        }

        function test_confirmingSignsOutAndShowsTheResult() {
            const menu = showMenu()
            const page = logoutPage(menu)
            mouseClick(findByName(page, "confirmConfirmButtonWide"))
            tryVerify(() => bench.identityCalls().indexOf("forgetUser") >= 0)
            verify(bench.logMessages().indexOf("Starting OIDC logout process") >= 0)
            tryCompare(toastSpy, "count", 1)
            compare(toastSpy.signalArguments[0][1], "Logout successful")
            compare(toastSpy.signalArguments[0][2], "success")
            tryVerify(() => Modals.openSheets.length === 0)
        }

        function test_germanTexts() {
            const menu = showMenu({ language: "de" })
            compare(findByName(menu, "menuTile_getMobileApp").title, "Mobile App erhalten")
            compare(findByName(menu, "menuTile_privacyPolicy").title, "Datenschutzrichtlinie")
            compare(findByName(menu, "menuTile_terms").title, "Allg. Geschäftsbedingungen")
            compare(findByName(menu, "menuTile_logout").title, "Abmelden")
            compare(findByName(menu, "menuTile_personal").title, "Persönlich")
            compare(findByName(menu, "menuTile_preferences").title, "Voreinstellungen")
            compare(findByName(menu, "menuTile_subscription").title, "Abonnement")
            const page = logoutPage(menu)
            compare(page.message, "Bist du sicher, dass du dich abmelden möchtest? Deine Sitzung wird beendet und du wirst zur Anmeldeseite weitergeleitet.")
        }
    }
}
