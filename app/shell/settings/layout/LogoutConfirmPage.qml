import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Session

// The question before signing out. Confirming signs out and shows the result while this page is
// still there; the page then closes, since the signed-out user is on the way to the login screen
// and the question has nothing left to stand over.
ConfirmPage {
    id: page
    /// The texts of the current language.
    required property AppTexts texts
    /// Signs out and shows the result.
    property LogoutAction logoutAction: LogoutAction {}

    objectName: "logoutConfirmPage"
    title: page.texts.settingsLogout
    message: page.texts.settingsLogoutMessage
    headerIcon: 0xEBA8
    headerIconColor: Theme.colors.danger
    confirmLabel: page.texts.settingsLogout
    confirmColor: Theme.colors.danger
    confirmAction: () => page.logout()

    /// Signs out; resolves with the result once it is known.
    function logout() {
        const sheet = page.sheet
        return page.logoutAction.run().then(result => {
            if (sheet && Modals.openSheets.indexOf(sheet) >= 0)
                sheet.closeWith(undefined)
            return result
        })
    }
}
