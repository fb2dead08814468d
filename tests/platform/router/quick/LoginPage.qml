import QtQuick

// A page given to the view by its URL.
Rectangle {
    property var route
    objectName: "loginPage"
    color: "white"
}
