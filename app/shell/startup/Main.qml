import QtQuick

// The engine view's content. It stays empty until the start-up runs the view tree into it, and
// nothing of it is painted before the start-up gate has opened.
Item {
    id: root
    objectName: "appRoot"

    /// The root view's component. The entry point starts loading it in the background at once,
    /// so that it is ready, or nearly, when the start-up gate opens.
    required property Component rootView

    /// Runs the view tree: the start-up gate holding the root view. Called by the start-up once
    /// the app-wide state container is in place.
    function runViewTree() {
        viewTree.setSource(Qt.resolvedUrl("StartupGate.qml"), { "app": root.rootView })
    }

    Loader {
        id: viewTree
        anchors.fill: parent
    }
}
