import QtQuick
import QtTest
import Dorvo.Shell.Session
import Dorvo.Test.Session

Item {
    id: host
    width: 900
    height: 800

    SessionQuickFixture { id: fixture }

    Component {
        id: pageComponent
        CriticalErrorPage {
            anchors.fill: parent
            texts: fixture.texts
        }
    }

    SignalSpy { id: navigation; signalName: "navigationRequested" }

    Component {
        id: logoutComponent
        LogoutAction {}
    }

    TestCase {
        name: "CriticalErrorPage"
        when: windowShown

        function findByName(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findByName(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        function make(crashReporting) {
            fixture.start(crashReporting)
            const page = createTemporaryObject(pageComponent, host)
            verify(page)
            navigation.clear()
            navigation.target = page
            return page
        }

        function test_withoutAStoredErrorTheUnknownErrorShows() {
            const page = make(true)
            compare(findByName(page, "criticalErrorTitle").text, "Critical Error")
            compare(findByName(page, "criticalErrorMessage").text, "An unknown error occurred")
        }

        function test_aPersonalSpaceFailureShowsItsMessage() {
            const page = make(true)
            fixture.reportPersonalSpaceError()
            tryCompare(findByName(page, "criticalErrorMessage"), "text",
                       "Your personal space could not be loaded. This is required for the application to function.")
        }

        function test_feedbackOfOnlySpacesCannotBeSent() {
            const page = make(true)
            const field = findByName(page, "criticalErrorFeedbackField")
            const send = findByName(page, "criticalErrorSendFeedback")
            verify(send.visible)
            verify(!send.enabled)
            field.text = "    "
            verify(page.feedbackEmpty)
            verify(!send.enabled)
            field.text = "  The space never loads  "
            verify(!page.feedbackEmpty)
            verify(send.enabled)
            // Inside the page's column, not pushed out by the one-line width of its texts.
            const corner = send.mapToItem(page, send.width, 0)
            verify(corner.x <= page.width)
            mouseClick(send)
            tryCompare(field, "text", "")
            compare(fixture.feedback(), ["The space never loads"])
            verify(!send.enabled)
        }

        function test_feedbackIsHiddenWithoutCrashReporting() {
            const page = make(false)
            verify(!findByName(page, "criticalErrorFeedback").visible)
            verify(!findByName(page, "criticalErrorSendFeedback").visible)
            verify(findByName(page, "criticalErrorRetry").visible)
        }

        function test_logoutSignsOutClearsTheErrorAndAsksForLogin() {
            const page = make(true)
            fixture.reportPersonalSpaceError()
            verify(fixture.hasError())
            mouseClick(findByName(page, "criticalErrorLogout"))
            tryVerify(() => !fixture.hasError())
            verify(fixture.identityCalls().indexOf("forgetUser") >= 0)
            compare(navigation.count, 0)
            tryCompare(navigation, "count", 1, 1000)
            compare(navigation.signalArguments[0][0], "/login")
        }

        function test_retryClearsTheErrorAndAsksForChat() {
            const page = make(true)
            fixture.reportPersonalSpaceError()
            mouseClick(findByName(page, "criticalErrorRetry"))
            verify(!fixture.hasError())
            compare(navigation.count, 1)
            compare(navigation.signalArguments[0][0], "/chat")
        }

        function test_logoutActionSettlesWithTheSignOutsResult() {
            fixture.start(false)
            const action = createTemporaryObject(logoutComponent, host)
            let settled = null
            action.run().then(result => { settled = result })
            tryVerify(() => settled !== null)
            verify(settled.ok)
            compare(settled.message, "Logout successful")
            verify(fixture.identityCalls().indexOf("forgetUser") >= 0)
        }
    }
}
