import QtQuick
import QtQuick.Layouts
import Dorvo.HttpImages
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Login

// The page of "/login": the text logo, the mascot whose eyes follow the pointer anywhere over the
// page, the welcome text, "Continue" (the sign-in in the system browser) and the footer with the
// legal links and the on-premise configuration.
Rectangle {
    id: screen

    /// What the screen reads and does; by default over the engine's container.
    property LoginController controller: LoginController {}
    /// The login hint passed to the sign-in (the route's "email").
    property string email
    /// Where to return after the sign-in (the route's "redirect-url").
    property string redirectUrl
    /// The texts of the current language.
    readonly property AppTexts texts: controller.texts
    /// How long a finished sign-in waits before the screen acts on it.
    property int settleDelay: 600

    /// A sign-in succeeded while the screen was still shown: the router goes to "/chat".
    signal signedIn()

    /// The "Continue" action: signs in, waits a moment, then goes on, shows the error, or (when
    /// cancelled) does nothing. The outcome arrives only while the screen lives.
    function onLoginPressed() {
        const live = screen.live
        const timer = settle
        return new Promise(resolve => {
            controller.login(screen.email, screen.redirectUrl).then(result => {
                // The screen may have gone meanwhile (the router left "/login"): then nothing more.
                if (!live.shown) {
                    resolve(result)
                    return
                }
                timer.pending = result
                timer.resolve = resolve
                timer.restart()
            })
        })
    }

    /// Whether the screen is still shown, readable from callbacks that outlive it.
    readonly property var live: ({ shown: true })
    Component.onDestruction: live.shown = false

    /// Opens the on-premise configuration sheet.
    function openOnPremiseConfig() {
        // Compiled on demand: most sign-ins never open it.
        return Modals.showModalSheet(screen, [{
            component: Qt.createComponent(Qt.resolvedUrl("OnPremiseSheet.qml")),
            properties: { controller: screen.controller }
        }])
    }

    color: Theme.colors.background

    Timer {
        id: settle
        property var pending: null
        property var resolve: null
        interval: screen.settleDelay
        onTriggered: {
            const result = pending
            const done = resolve
            pending = null
            resolve = null
            if (result.ok)
                screen.signedIn()
            else if (!result.cancelled)
                Toasts.showErrorToast(result.message)
            done(result)
        }
    }

    HoverHandler {
        id: pointer
        onPointChanged: mascot.trackPointer(point.scenePosition)
    }

    Image {
        objectName: "textLogo"
        x: 24
        y: 24
        height: 32
        fillMode: Image.PreserveAspectFit
        sourceSize.height: 64
        source: PackagedImages.source(Qt.resolvedUrl(Theme.dark ? "assets/img/dorvoAITextLogoInvert.svg"
                                                             : "assets/img/dorvoAITextLogo.svg"))
    }

    ColumnLayout {
        id: column
        objectName: "loginColumn"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: 72
        anchors.bottomMargin: 24
        width: Math.min(660, screen.width - 48)
        spacing: 0

        Item { Layout.fillHeight: true }
        MascotAnimation {
            id: mascot
            objectName: "mascot"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 100
            Layout.preferredHeight: 100
        }
        AppText {
            objectName: "welcomeText"
            Layout.fillWidth: true
            Layout.topMargin: 24
            text: screen.texts?.loginWelcome ?? ""
            textStyle: ({ size: 32, weight: 600, lineHeight: 40 })
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            elide: Text.ElideNone
        }
        AsyncButton {
            id: continueButton
            objectName: "continueButton"
            Layout.topMargin: 32
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: Theme.isMobile(screen.Window.width)
            text: screen.texts?.loginContinue ?? ""
            pressAction: () => screen.onLoginPressed()
        }
        RowLayout {
            objectName: "browserWait"
            visible: screen.controller.waitingForBrowser
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            spacing: 12
            AppText {
                objectName: "browserWaitText"
                text: screen.texts?.loginWaitingForBrowser ?? ""
                textStyle: Theme.text.body14Medium
                color: Theme.colors.textSecondary
                elide: Text.ElideNone
            }
            AsyncButton {
                objectName: "browserCancelButton"
                type: "text"
                text: screen.texts?.cancel ?? ""
                pressAction: () => screen.controller.cancelBrowser()
            }
        }
        Item { Layout.fillHeight: true }
        LoginFooter {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            texts: screen.texts
            privacyPolicyUrl: screen.controller.privacyPolicyUrl
            termsUrl: screen.controller.termsUrl
            isOnPremise: screen.controller.isOnPremise
            onOnPremiseConfigRequested: screen.openOnPremiseConfig()
        }
    }

    DeploymentConfirmDialog {
        pending: screen.controller.pendingDeployment
        texts: screen.texts
    }

}
