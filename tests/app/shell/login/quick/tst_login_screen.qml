import QtQuick
import QtTest
import Dorvo.UiKit
import Dorvo.Shell.Login
import Dorvo.Test.Login

Item {
    id: host
    width: 1300
    height: 800

    LoginTestBed { id: bed }
    ToastLayer { id: layer }

    Component {
        id: screenComponent
        LoginScreen { width: host.width; height: host.height }
    }

    SignalSpy { id: signedIn; signalName: "signedIn" }

    TestCase {
        name: "LoginScreen"
        when: windowShown

        function make(language, stored) {
            bed.reset(language, stored || {})
            const screen = createTemporaryObject(screenComponent, host)
            verify(screen)
            signedIn.clear()
            signedIn.target = screen
            return screen
        }

        function toastWith(message) {
            for (let i = 0; i < layer.children.length; ++i)
                if (layer.children[i].message === message)
                    return layer.children[i]
            return null
        }

        function cleanup() {
            host.Window.window.width = 1300
            tryCompare(host.Window, "width", 1300)
        }

        function test_texts_data() {
            return [
                { tag: "English", language: "en", welcome: "Organise your digital business knowledge and get answers with dorvo AI.",
                  button: "Continue", privacy: "Privacy policy", terms: "Terms and Conditions", onPremise: "On-Premise Config" },
                { tag: "German", language: "de", welcome: "Organisiere dein digitales Unternehmenswissen und erhalte Antworten mit dorvo AI.",
                  button: "Weiter", privacy: "Datenschutz", terms: "AGBs", onPremise: "On-Premise Setup" }
            ]
        }

        function test_texts(data) {
            const screen = make(data.language)
            compare(findChild(screen, "welcomeText").text, data.welcome)
            compare(findChild(screen, "continueButton").text, data.button)
            compare(findChild(screen, "privacyLink").text, data.privacy)
            compare(findChild(screen, "termsLink").text, data.terms)
            compare(findChild(screen, "onPremiseLink").text, data.onPremise)
            // The legal links lead to the client's own pages of the remote configuration.
            verify(findChild(screen, "privacyLink").url.endsWith("/legal/app-privacy-policy"))
            verify(findChild(screen, "termsLink").url.endsWith("/legal/app-terms"))
            verify(!findChild(screen, "browserWait").visible)
        }

        function test_theTextLogoIsAPackagedPictureAtItsHeight() {
            const logo = findChild(make("en"), "textLogo")
            compare(logo.source.toString(), "image://packaged/Dorvo/Shell/Login/assets/img/dorvoAITextLogo.svg")
            compare(logo.status, Image.Ready)
            // Drawn at twice its 32 px height, 132 by 32 as the picture is drawn.
            compare(logo.implicitHeight, 64)
            compare(logo.paintedHeight, 32)
            compare(logo.paintedWidth, 132)
        }

        function test_onPremiseDot_data() {
            return [
                { tag: "built-in deployment", stored: {}, dot: false },
                { tag: "another API URL", stored: { apiBaseUrl: "https://onprem.example.invalid/api" }, dot: true },
                { tag: "another issuer", stored: { authIssuer: "https://id.onprem.example.invalid" }, dot: true }
            ]
        }

        function test_onPremiseDot(data) {
            const screen = make("en", data.stored)
            const dot = findChild(screen, "onPremiseDot")
            compare(dot.visible, data.dot)
            if (!data.dot)
                return
            compare(dot.width, 8)
            compare(dot.height, 8)
            compare(dot.color, Theme.colors.statusSuccess)
            // 6 px after the link, on the middle of its line.
            const link = findChild(screen, "onPremiseLink")
            tryVerify(() => {
                const dotBox = dot.mapToItem(screen, 0, 0)
                const linkBox = link.mapToItem(screen, 0, 0)
                return Math.abs(dotBox.x - (linkBox.x + link.width + 6)) < 0.5
                    && Math.abs(dotBox.y + 4 - (linkBox.y + link.height / 2)) <= 0.5
            }, 2000, "the dot sits 6 px after the link, on its middle: " + JSON.stringify([dot.mapToItem(screen, 0, 0), link.mapToItem(screen, 0, 0), link.width, link.height]))
        }

        function test_continueSpansTheColumnOnlyOnNarrowWindows_data() {
            return [
                { tag: "600 px", width: 600, full: true },
                { tag: "601 px", width: 601, full: false },
                { tag: "1300 px", width: 1300, full: false }
            ]
        }

        function test_continueSpansTheColumnOnlyOnNarrowWindows(data) {
            host.Window.window.width = data.width
            tryCompare(host.Window, "width", data.width)
            const screen = make("en")
            screen.width = data.width
            const button = findChild(screen, "continueButton")
            const column = findChild(screen, "loginColumn")
            if (data.full) {
                tryCompare(button, "width", column.width)
            } else {
                tryVerify(() => Math.abs(button.width - button.implicitWidth) < 1)
                verify(button.width < column.width / 2)
            }
        }

        function test_signInSucceedsAfterTheSettleDelay() {
            const screen = make("en")
            screen.email = "anna@example.invalid"
            screen.redirectUrl = "/chat/abc"
            mouseClick(findChild(screen, "continueButton"))
            compare(bed.loginCalls, ["anna@example.invalid|/chat/abc"])
            tryCompare(findChild(screen, "browserWait"), "visible", true)
            compare(findChild(screen, "browserWaitText").text, "Waiting for the sign-in in your browser…")
            verify(findChild(screen, "continueButton").busy)
            bed.finishLogin("success", "Login successful")
            verify(!findChild(screen, "browserWait").visible)
            // Not at once: the screen waits before it moves on.
            wait(300)
            compare(signedIn.count, 0)
            tryCompare(signedIn, "count", 1, 2000)
            tryCompare(findChild(screen, "continueButton"), "busy", false)
        }

        function test_aFailedSignInShowsItsMessage() {
            const screen = make("de")
            mouseClick(findChild(screen, "continueButton"))
            bed.finishLogin("error", "Ein unbekannter Fehler ist während der Anmeldung aufgetreten")
            tryVerify(() => toastWith("Ein unbekannter Fehler ist während der Anmeldung aufgetreten") !== null, 3000)
            compare(toastWith("Ein unbekannter Fehler ist während der Anmeldung aufgetreten").kind, "error")
            compare(signedIn.count, 0)
            tryCompare(findChild(screen, "continueButton"), "busy", false)
        }

        function test_cancelInTheBrowserStepShowsNothing() {
            const screen = make("en")
            const errorToasts = () => {
                let count = 0
                for (let i = 0; i < layer.children.length; ++i)
                    if (layer.children[i].kind === "error")
                        ++count
                return count
            }
            const errorsBefore = errorToasts()
            mouseClick(findChild(screen, "continueButton"))
            const cancel = findChild(screen, "browserCancelButton")
            tryCompare(cancel, "visible", true)
            compare(cancel.text, "Cancel")
            mouseClick(cancel)
            compare(bed.browserCancels, 1)
            tryCompare(findChild(screen, "continueButton"), "busy", false, 3000)
            verify(!findChild(screen, "browserWait").visible)
            compare(signedIn.count, 0)
            wait(100)
            compare(errorToasts(), errorsBefore, "no error toast after a cancel")
        }

        function test_theScreenGoneMeanwhileDoesNothing() {
            bed.reset("en")
            const screen = screenComponent.createObject(host)
            signedIn.clear()
            signedIn.target = screen
            mouseClick(findChild(screen, "continueButton"))
            bed.finishLogin("success")
            screen.destroy()
            wait(800)
            compare(signedIn.count, 0)
        }

        function test_theEyesFollowThePointerOverThePage() {
            const screen = make("en")
            const mascot = findChild(screen, "mascot")
            tryCompare(mascot, "loaded", true)
            const pupil = findChild(mascot, "leftPupil")
            const restingX = pupil.x
            const restingY = pupil.y
            // Far to the upper left (over the page, not the mascot): the eyes look up and left, at
            // the point where the line from the box's centre leaves the box.
            mouseMove(screen, 5, 5)
            tryVerify(() => pupil.x < restingX && pupil.y < restingY)
            const local = mascot.mapFromItem(screen, 5, 5)
            const dx = local.x - 50
            const dy = local.y - 50
            const t = Math.max(Math.abs(dx) / 50, Math.abs(dy) / 50)
            verify(Math.abs(mascot.lookAt.x - (50 + dx / t) * 5) < 1e-6)
            verify(Math.abs(mascot.lookAt.y - (50 + dy / t) * 5) < 1e-6)
            verify(mascot.lookAt.x === 0 || mascot.lookAt.y === 0, "on the box's border")
            // To the right of the mascot on its middle line: right border, middle.
            const centre = mascot.mapToItem(screen, mascot.width / 2, mascot.height / 2)
            mouseMove(screen, screen.width - 5, centre.y)
            tryVerify(() => pupil.x > restingX)
            compare(mascot.lookAt.x, 500)
            verify(Math.abs(mascot.lookAt.y - 250) < 6)
        }
    }
}
