import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Login

// Asks before a set-up link's servers are stored: anyone can send such a link, and the servers it
// names would receive the user's sign-in. It opens whenever a link's servers wait for an answer;
// closing it in any way but "confirm" stores nothing.
Item {
    id: dialog

    /// The link's servers waiting for the answer.
    property PendingDeploymentNotifier pending
    /// The texts of the current language.
    property AppTexts texts
    /// True while the question is shown.
    readonly property bool shown: page !== null
    /// The question's page (a DeploymentConfirmPage) while it is shown.
    property Item page: null

    function showIfPending() {
        if (!pending || !pending.pending || page)
            return
        // The page is compiled only when a link asks: most starts have none.
        const before = Modals.openSheets.length
        const closed = Modals.showModalSheet(dialog, [{
            component: Qt.createComponent(Qt.resolvedUrl("DeploymentConfirmPage.qml")),
            properties: { pending: dialog.pending, texts: dialog.texts }
        }])
        if (Modals.openSheets.length > before)
            dialog.page = Modals.openSheets[Modals.openSheets.length - 1].currentPage
        closed.then(() => {
            // Closed without an answer (close button, Escape): nothing is stored.
            if (dialog.pending)
                dialog.pending.refuse()
            dialog.page = null
        })
    }

    onPendingChanged: showIfPending()

    Connections {
        target: dialog.pending
        function onStateChanged() { dialog.showIfPending() }
    }

}
