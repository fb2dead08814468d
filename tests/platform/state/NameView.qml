import QtQuick
import Dorvo.State.Testing

// A view of an asynchronous notifier: loading, error and retry through the typed handle.
Item {
    readonly property bool loading: name.notifier ? name.notifier.loading : false
    readonly property string error: name.notifier ? name.notifier.errorMessage : ""
    readonly property string shown: name.notifier ? name.notifier.name : ""

    function retry() {
        name.notifier.invalidate()
    }

    NameHandle {
        id: name
    }
}
