import QtQuick

// What the chat screens put into the recent threads slot, for the frame's tests.
Rectangle {
    objectName: "threadsStandIn"
    color: "transparent"
}
