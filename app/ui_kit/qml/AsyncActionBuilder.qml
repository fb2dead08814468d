import QtQuick

// Gives any tappable entry the busy behaviour of AsyncButton: `run()` is ignored while the
// action's promise is pending; `busy` tells the entry to show its spinner.
QtObject {
    id: root
    /// The action; may return a promise.
    property var action: null
    /// True while the action runs.
    property bool busy: false
    property var _alive: ({ value: true })

    /// Runs the action unless it is already running.
    function run() {
        if (busy || !action)
            return undefined
        const result = action()
        if (!result || typeof result.then !== "function")
            return result
        const alive = _alive
        busy = true
        return result.then(value => { if (alive.value) root.busy = false; return value },
                           error => { if (alive.value) root.busy = false; throw error })
    }
    Component.onDestruction: _alive.value = false
}
