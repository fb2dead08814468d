import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Settings

// Wraps the signed-in screens: while the signed-in user is locked out (an inactive account), the
// lockout sheet covers them; it closes by itself once the lockout is over. The sheet opens and
// closes only after the current frame, and never twice.
Item {
    id: guard
    /// The texts of the current language.
    required property AppTexts texts
    /// The path of the route on screen.
    property string routePath
    /// True while the lockout sheet is open.
    property bool shown: false
    /// The wrapped screen.
    default property alias content: holder.data
    /// The session the guard watches.
    property alias session: session
    // The modal of the open sheet, or null.
    property var sheet: null
    // Outlives the guard, so a late callback can tell that the guard is gone.
    readonly property var life: ({ mounted: true })

    AccountSession {
        id: session
        routePath: guard.routePath
        onLockoutChanged: guard.react()
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Component.onCompleted: react()
    Component.onDestruction: life.mounted = false

    function react() {
        if (session.locked && !shown) {
            shown = true
            openLater.restart()
        } else if (!session.locked && shown) {
            closeLater.restart()
        }
    }

    function openSheet() {
        if (!session.locked) {
            shown = false
            return
        }
        const life = guard.life
        const closed = Modals.showModalSheet(guard, [{
            // Compiled only for a locked account.
            component: Qt.createComponent(Qt.resolvedUrl("LockoutSheet.qml")),
            properties: {
                texts: guard.texts,
                session: session,
                lockout: session.lockoutContent(guard.texts),
                beforeLogout: () => { if (life.mounted) guard.shown = false }
            }
        }], { dismissible: false })
        const opened = Modals.openSheets[Modals.openSheets.length - 1]
        sheet = opened
        closed.then(() => {
            if (!life.mounted)
                return
            if (guard.sheet === opened)
                guard.sheet = null
            guard.shown = false
            // Closed by something else while the lockout lasts: it comes back.
            guard.react()
        })
    }

    // Timers die with the guard: a pending open or close of a removed guard never runs.
    Timer { id: openLater; interval: 0; onTriggered: guard.openSheet() }
    Timer {
        id: closeLater
        interval: 0
        onTriggered: {
            if (!session.locked && guard.sheet)
                guard.sheet.closeWith(undefined)
        }
    }
}
