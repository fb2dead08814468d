import QtQuick
import Dorvo.State.Testing

// A view bound to one counter through its typed handle.
Item {
    id: view

    property alias handle: counter
    property string key: "a"
    readonly property int shown: counter.notifier ? counter.notifier.count : -1
    readonly property bool held: counter.notifier !== null

    CounterHandle {
        id: counter
        key: view.key
    }
}
