import QtQuick

// Wraps its child with `wrapper` only when `condition` holds; otherwise with `fallback` when one
// is given, else the child stays as it is. A wrapper is a Component with a `child` property.
Item {
    id: root
    /// Whether to wrap.
    property bool condition: false
    /// The wrapper used when the condition holds.
    property Component wrapper: null
    /// The wrapper used otherwise, optional.
    property Component fallback: null
    /// The wrapped child.
    property Item child: null

    readonly property Component active: condition ? wrapper : fallback
    implicitWidth: loader.item ? loader.item.implicitWidth : (child ? child.implicitWidth : 0)
    implicitHeight: loader.item ? loader.item.implicitHeight : (child ? child.implicitHeight : 0)

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.active
        // Also when a wrapper goes: its child would otherwise leave with it.
        onItemChanged: root.place()
    }
    Item {
        id: plain
        anchors.fill: parent
        visible: !loader.item
    }
    function place() {
        if (!child)
            return
        if (!loader.item) {
            child.parent = plain
            child.anchors.fill = plain
        } else {
            // The wrapper lays its child out itself.
            child.anchors.fill = undefined
            loader.item.child = child
        }
    }
    onActiveChanged: place()
    onChildChanged: place()
    Component.onCompleted: place()
}
