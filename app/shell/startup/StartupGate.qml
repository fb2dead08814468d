import QtQuick
import Dorvo.Shell.Startup

// The start-up gate. It shows `app` once the client is ready: the critical start-up has
// finished and the user agent and the connectivity are known. Until then it is empty, and since
// the first frame is released only together with the app, that empty state is never painted.
Item {
    id: gate
    objectName: "startupGate"

    /// The root view, built when the gate opens (not before: nothing of it runs while closed).
    /// It may still be loading then; the gate builds it as soon as it is ready.
    property Component app
    /// The gate's state: dependenciesReady, criticalDone, ready.
    readonly property alias gateState: startupState
    /// The built root view, or null while the gate is closed.
    readonly property alias appItem: content.item

    StartupGateState {
        id: startupState
    }

    Loader {
        id: content
        anchors.fill: parent
        active: startupState.ready
        sourceComponent: gate.app
        onLoaded: startupState.appShown()
        // A root view that cannot be built must not leave the window held for good.
        onStatusChanged: {
            if (status === Loader.Error)
                startupState.appShown()
        }
    }
}
