import QtQuick
import Dorvo.UiKit
import Dorvo.Shell.Session

// The settings menu's sign-out after its confirmation: signs out and shows the result as a toast
// while the view that holds this action is still there.
QtObject {
    id: action

    // Read by the callback, which may run after the view (and this action) went.
    property var alive: ({ value: true })
    Component.onDestruction: alive.value = false

    /// Signs out; the returned promise resolves with the result once it is known.
    function run() {
        const alive = action.alive
        return new Promise(resolve => {
            auth.logout().then(result => {
                if (alive.value)
                    Toasts.handleUiResponse({
                        type: result.ok ? "success" : (result.cancelled ? "cancel" : "error"),
                        message: result.message
                    })
                resolve(result)
            })
        })
    }

    property AuthHandle auth: AuthHandle {}
}
