import QtQuick

// A divider between menu entries.
QtObject {
    readonly property string kind: "divider"
}
