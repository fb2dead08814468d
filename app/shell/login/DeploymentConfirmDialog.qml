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
    property DeploymentConfirmPage page: null

    function showIfPending() {
        if (!pending || !pending.pending || page)
            return
        Modals.showModalSheet(dialog, [confirmPage]).then(() => {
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

    // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
    // inside it, though the component is only built in this file's context.
    // qmllint disable unqualified
    Component {
        id: confirmPage
        DeploymentConfirmPage {
            id: confirmation
            pending: dialog.pending
            texts: dialog.texts
            Component.onCompleted: dialog.page = confirmation
        }
    }
    // qmllint enable unqualified
}
