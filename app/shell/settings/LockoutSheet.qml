import QtQuick
import QtQuick.Layouts
import Dorvo.HttpImages
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Settings

// The sheet that covers the app while the account is locked out: what happened, the safeguard
// picture, and the ways out (sign out, or the lockout's own actions).
SheetPage {
    id: page
    required property AppTexts texts
    required property AccountSession session
    /// The lockout's content: {title, message, primary: {label, icon}, secondary}.
    required property var lockout
    /// Runs before signing out (the guard forgets that its sheet is open).
    property var beforeLogout: null
    readonly property bool mobile: Theme.isMobile(Window.width)
    /// Outlives the page, so a late result can tell that the page is gone.
    readonly property var life: ({ mounted: true })

    objectName: "lockoutSheet"
    showHeader: false
    actions: lockout.secondary ? [logoutButton, secondaryButton, primaryButton] : [logoutButton, primaryButton]

    Component.onDestruction: life.mounted = false

    function logout() {
        if (page.beforeLogout)
            page.beforeLogout()
        const life = page.life
        return new Promise(resolve => {
            page.session.logout().then(result => {
                if (life.mounted) {
                    Modals.popRootNavigator()
                    Toasts.handleUiResponse({
                        type: result.ok ? "success" : result.cancelled ? "cancel" : "error",
                        message: result.message
                    })
                }
                resolve(result)
            })
        })
    }

    readonly property Item logoutButton: AsyncButton {
        objectName: "lockoutLogout"
        type: "outlined"
        text: page.texts.lockoutLogout
        pressAction: () => page.logout()
    }
    readonly property bool secondaryHasIcon: !!page.lockout.secondary && page.lockout.secondary.icon !== 0
    readonly property Item secondaryButton: secondaryHasIcon ? secondaryIconButton : secondaryPlainButton
    readonly property Item secondaryIconButton: IconLabelButton {
        objectName: "lockoutSecondary"
        outlined: true
        iconCode: page.secondaryHasIcon ? page.lockout.secondary.icon : 0
        text: page.lockout.secondary ? page.lockout.secondary.label : ""
        pressAction: () => page.session.runLockoutAction("secondary", page.texts, page)
    }
    readonly property Item secondaryPlainButton: AsyncButton {
        objectName: "lockoutSecondary"
        type: "outlined"
        text: page.lockout.secondary ? page.lockout.secondary.label : ""
        pressAction: () => page.session.runLockoutAction("secondary", page.texts, page)
    }
    readonly property Item primaryButton: page.lockout.primary.icon !== 0 ? primaryIconButton : primaryPlainButton
    readonly property Item primaryIconButton: IconLabelButton {
        objectName: "lockoutPrimary"
        iconCode: page.lockout.primary.icon
        text: page.lockout.primary.label
        pressAction: () => page.session.runLockoutAction("primary", page.texts, page)
    }
    readonly property Item primaryPlainButton: AsyncButton {
        objectName: "lockoutPrimary"
        text: page.lockout.primary.label
        pressAction: () => page.session.runLockoutAction("primary", page.texts, page)
    }

    GridLayout {
        Layout.fillWidth: true
        Layout.topMargin: page.mobile ? 34 : 0
        columns: page.mobile ? 1 : 2
        rowSpacing: 24
        columnSpacing: 24

        Image {
            objectName: "safeguardImage"
            Layout.row: 0
            Layout.column: page.mobile ? 0 : 1
            Layout.alignment: page.mobile ? Qt.AlignHCenter : Qt.AlignVCenter
            Layout.preferredHeight: 90
            Layout.preferredWidth: sourceSize.height > 0 ? 90 * sourceSize.width / sourceSize.height : 90
            source: PackagedImages.source(Qt.resolvedUrl("assets/img/misc/safeguard_dorvo.png"))
            fillMode: Image.PreserveAspectFit
            smooth: true
        }
        ColumnLayout {
            Layout.row: page.mobile ? 1 : 0
            Layout.column: 0
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 8
            AppText {
                objectName: "lockoutTitle"
                Layout.fillWidth: true
                text: page.lockout.title
                textStyle: Theme.text.heading18
                color: Theme.colors.textPrimary
                wrapMode: Text.Wrap
                elide: Text.ElideNone
            }
            AppText {
                objectName: "lockoutMessage"
                Layout.fillWidth: true
                text: page.lockout.message
                textStyle: Theme.text.body14
                color: Theme.colors.textPrimary
                wrapMode: Text.Wrap
                elide: Text.ElideNone
            }
        }
    }
}
