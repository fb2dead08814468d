import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Session

// What the route "/error" shows while a critical error is stored: the error's message, "Retry",
// "Logout" and, while crash reporting runs, optional written feedback.
Rectangle {
    id: page

    /// The texts of the current language.
    required property AppTexts texts
    /// True while the trimmed feedback text is empty.
    property bool feedbackEmpty: true
    readonly property bool feedbackAvailable: pageHandle.notifier !== null && pageHandle.notifier.feedbackAvailable

    /// Asks for a move to `location` ("/chat" after Retry, "/login" after Logout). The page does
    /// not navigate itself: the router connects this signal.
    signal navigationRequested(string location)

    /// Forgets the error and asks for the chat; a lasting cause stores a new error.
    function retry() {
        if (pageHandle.notifier)
            pageHandle.notifier.clearError()
        page.navigationRequested("/chat")
    }

    /// Signs out and forgets the error, then asks for the login page 250 ms later (only while the
    /// page is still shown: the timer goes with it).
    function logout() {
        if (!pageHandle.notifier)
            return undefined
        return new Promise(resolve => {
            pageHandle.notifier.logout().then(result => {
                loginDelay.start()
                resolve(result)
            })
        })
    }

    /// Sends the feedback text; the field is emptied once it was sent.
    function sendFeedback() {
        if (!pageHandle.notifier || page.feedbackEmpty)
            return undefined
        const alive = page.alive
        return new Promise(resolve => {
            pageHandle.notifier.sendFeedback(feedbackField.text).then(result => {
                if (result.ok) {
                    if (alive.value) {
                        feedbackField.text = ""
                        feedbackField.deselect()
                        Toasts.showSuccessToast(result.message)
                    }
                } else if (!result.cancelled) {
                    Toasts.showErrorToast(result.message)
                }
                resolve(result)
            })
        })
    }

    // Read by the callbacks of operations that may end after the page.
    property var alive: ({ value: true })
    Component.onDestruction: alive.value = false

    color: Theme.colors.background

    CriticalErrorPageHandle { id: pageHandle }
    ConnectionErrorHandle { id: errorHandle }

    Timer {
        id: loginDelay
        interval: 250
        onTriggered: page.navigationRequested("/login")
    }

    Rectangle {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56
        color: Theme.colors.surface
        AppText {
            objectName: "criticalErrorTitle"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: page.texts.criticalErrorTitle
            textStyle: Theme.text.heading16
        }
    }

    Flickable {
        id: scroller
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: Math.min(600, scroller.width - 32)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 12

            Icon {
                Layout.alignment: Qt.AlignHCenter
                code: 0xEA05
                size: 60
                color: "#F44336"
            }
            AppText {
                objectName: "criticalErrorApology"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                elide: Text.ElideNone
                text: page.texts.criticalErrorApology
                textStyle: Theme.text.body14
            }
            AppText {
                objectName: "criticalErrorMessage"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                elide: Text.ElideNone
                text: {
                    page.texts.localeName
                    errorHandle.notifier ? errorHandle.notifier.hasError : false
                    return errorHandle.notifier ? errorHandle.notifier.messageFor(page.texts.localeName)
                                                : page.texts.criticalErrorUnknown
                }
                textStyle: Theme.text.caption12Medium
                color: Theme.colors.danger
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 16
                spacing: 12
                AsyncButton {
                    objectName: "criticalErrorLogout"
                    type: "outlined"
                    text: page.texts.criticalErrorLogout
                    pressAction: () => page.logout()
                }
                AsyncButton {
                    objectName: "criticalErrorRetry"
                    type: "filled"
                    text: page.texts.criticalErrorRetry
                    pressAction: () => page.retry()
                }
            }

            ColumnLayout {
                objectName: "criticalErrorFeedback"
                visible: page.feedbackAvailable
                Layout.fillWidth: true
                // Wrapped texts inside: the column's width, not their one-line width.
                Layout.preferredWidth: 1
                Layout.topMargin: 24
                spacing: 8

                AppText {
                    Layout.fillWidth: true
                    text: page.texts.criticalErrorFeedbackHeading
                    textStyle: Theme.text.heading16
                }
                AppText {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    wrapMode: Text.WordWrap
                    elide: Text.ElideNone
                    text: page.texts.criticalErrorFeedbackExplanation
                    textStyle: Theme.text.body14
                    color: Theme.colors.textSecondary
                }
                TextArea {
                    id: feedbackField
                    objectName: "criticalErrorFeedbackField"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 120
                    wrapMode: TextEdit.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.text.body14.size
                    color: Theme.colors.textPrimary
                    onTextChanged: {
                        const empty = text.trim() === ""
                        if (empty !== page.feedbackEmpty)
                            page.feedbackEmpty = empty
                    }
                    background: Rectangle {
                        color: Theme.colors.surface
                        radius: 8
                        border.width: 1
                        border.color: feedbackField.activeFocus ? Theme.colors.primary : Theme.colors.iconMuted
                    }
                }
                AsyncButton {
                    objectName: "criticalErrorSendFeedback"
                    Layout.alignment: Qt.AlignRight
                    type: "filled"
                    text: page.texts.criticalErrorSendFeedback
                    disabled: page.feedbackEmpty
                    pressAction: () => page.sendFeedback()
                }
            }
        }
    }
}
