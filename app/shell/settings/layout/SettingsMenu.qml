import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Router
import Dorvo.Shell
import Dorvo.Shell.Desktop
import Dorvo.Shell.Settings
import Dorvo.Shell.Settings.Layout

// The settings pages and the account's actions: the account pages, the company pages for an
// administrator, the mobile apps, support, the legal links and sign-out. It follows the user's
// role, the on-premise flag and the link configuration as they change.
Flickable {
    id: menu
    /// The texts of the current language.
    required property AppTexts texts
    /// The router the page entries go through.
    property Router router: null
    /// The page marked as current ("personal"); empty on the narrow "/settings" page.
    property string currentPage: ""
    /// Narrow windows: wider margins, and a chevron on each page entry.
    property bool narrow: false
    /// What the menu shows besides its page entries.
    readonly property alias model: menuModel
    readonly property real sideMargin: menu.narrow ? 20 : 8
    readonly property int pageChevron: menu.narrow ? 0xEA61 : 0

    objectName: "settingsMenu"
    contentWidth: width
    contentHeight: column.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    T.ScrollBar.vertical: KitScrollBar { policy: T.ScrollBar.AsNeeded }

    SettingsMenuModel { id: menuModel }
    AccountSession { id: account }

    /// Goes to a settings page by its value name.
    function goTo(page) {
        if (menu.router)
            menu.router.go(SettingsPages.path(page))
    }

    /// The action menu of the mobile apps, under `tile`.
    function openMobileApps(tile) {
        return Modals.showActionMenu(tile, mobileAppEntries(), KitUtils.viewBottomLeft(tile), {
            constraints: { minWidth: Math.min(tile.width, 350), maxWidth: 350 },
            title: menu.texts.settingsGetMobileApp
        })
    }

    // The entries hold the links and texts of the moment they were made, and no binding to the
    // menu: an open action menu outlives a menu that goes (the window narrows, the route changes).
    function mobileAppEntries() {
        const store = StorePages
        const failure = menu.texts.settingsStoreOpenFailed
        const appStore = menuModel.appStoreUrl
        const playStore = menuModel.playStoreUrl
        return [
            menuButton.createObject(null, {
                icon: 0xEC17, label: menu.texts.settingsAppStore, trailingIcon: 0xEA99,
                tap: () => store.open(appStore, failure)
            }),
            menuButton.createObject(null, {
                icon: 0xEC16, label: menu.texts.settingsGooglePlay, trailingIcon: 0xEA99,
                tap: () => store.open(playStore, failure)
            })
        ]
    }

    /// Asks before signing out.
    function confirmLogout() {
        return Modals.showActionSheet(menu, { component: logoutPage, properties: { texts: menu.texts } })
    }

    Component { id: menuButton; MenuButtonItem {} }
    Component { id: logoutPage; LogoutConfirmPage {} }

    ColumnLayout {
        id: column
        x: menu.sideMargin
        width: menu.width - 2 * menu.sideMargin
        spacing: 0

        AppText {
            objectName: "menuHeader_account"
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 4
            text: menu.texts.settingsMenuAccount
            textStyle: Theme.text.label12
            color: Theme.colors.textSecondary
        }
        SettingsMenuTile {
            objectName: "menuTile_personal"
            Layout.fillWidth: true
            icon: SettingsPages.icon("personal")
            title: menu.texts.settingsPagePersonal
            trailingIcon: menu.pageChevron
            selected: menu.currentPage === "personal"
            tap: () => menu.goTo("personal")
        }
        SettingsMenuTile {
            objectName: "menuTile_preferences"
            Layout.fillWidth: true
            icon: SettingsPages.icon("preferences")
            title: menu.texts.settingsPagePreferences
            trailingIcon: menu.pageChevron
            selected: menu.currentPage === "preferences"
            tap: () => menu.goTo("preferences")
        }

        AppText {
            objectName: "menuHeader_company"
            visible: menuModel.isAdmin
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 4
            text: menu.texts.settingsMenuCompany
            textStyle: Theme.text.label12
            color: Theme.colors.textSecondary
        }
        SettingsMenuTile {
            objectName: "menuTile_people"
            visible: menuModel.isAdmin
            Layout.fillWidth: true
            icon: SettingsPages.icon("people")
            title: menu.texts.settingsPagePeople
            trailingIcon: menu.pageChevron
            selected: menu.currentPage === "people"
            tap: () => menu.goTo("people")
        }
        SettingsMenuTile {
            objectName: "menuTile_teamspaces"
            visible: menuModel.isAdmin
            Layout.fillWidth: true
            icon: SettingsPages.icon("teamspaces")
            title: menu.texts.settingsPageTeamspaces
            trailingIcon: menu.pageChevron
            selected: menu.currentPage === "teamspaces"
            tap: () => menu.goTo("teamspaces")
        }
        SettingsMenuTile {
            objectName: "menuTile_subscription"
            visible: menuModel.isAdmin && !menuModel.isOnPremise
            Layout.fillWidth: true
            icon: SettingsPages.icon("subscription")
            title: menu.texts.settingsPageSubscription
            trailingIcon: menu.pageChevron
            selected: menu.currentPage === "subscription"
            tap: () => menu.goTo("subscription")
        }

        SettingsMenuDivider { Layout.fillWidth: true }
        SettingsMenuTile {
            id: mobileTile
            objectName: "menuTile_getMobileApp"
            Layout.fillWidth: true
            icon: 0xEA8A
            title: menu.texts.settingsGetMobileApp
            tap: () => menu.openMobileApps(mobileTile)
        }
        SettingsMenuTile {
            objectName: "menuTile_support"
            Layout.fillWidth: true
            icon: 0xEADD
            title: menu.texts.settingsSupport
            trailingIcon: 0xEA99
            tap: () => account.supportRequestMail(menu.texts, menu)
        }
        SettingsMenuTile {
            objectName: "menuTile_privacyPolicy"
            Layout.fillWidth: true
            icon: 0xED58
            title: menu.texts.settingsPrivacyPolicy
            trailingIcon: 0xEA99
            tap: () => Desktop.openLink(menuModel.privacyPolicyUrl)
        }
        SettingsMenuTile {
            objectName: "menuTile_terms"
            Layout.fillWidth: true
            icon: 0xEAA2
            title: menu.texts.settingsTerms
            trailingIcon: 0xEA99
            tap: () => Desktop.openLink(menuModel.termsUrl)
        }

        SettingsMenuDivider { Layout.fillWidth: true }
        SettingsMenuTile {
            objectName: "menuTile_logout"
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            icon: 0xEBA8
            title: menu.texts.settingsLogout
            destructive: true
            tap: () => menu.confirmLogout()
        }
    }
}
