import QtQuick
import Dorvo.Shell.Login

// "/login": the login screen with the e-mail and the redirect target of the location.
Item {
    id: page

    property var route: null

    objectName: "login"

    LoginScreen {
        anchors.fill: parent
        email: page.route !== null ? (page.route.query["email"] ?? "") : ""
        redirectUrl: page.route !== null ? (page.route.query["redirect-url"] ?? "") : ""
    }
}
