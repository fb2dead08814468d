import QtQuick
import Dorvo.Router
import Dorvo.Shell

// The router's view with the app's pages. `pages` is the one table of page components by route
// name; a route whose page does not exist yet shows an empty frame named after the route.
RouterView {
    id: view

    // The texts of the current language, for the pages.
    property AppTexts texts
    // The page that the main shell's route wraps in the account lockout guard.
    property url navigationShell: Qt.resolvedUrl("ShellFrame.qml")

    readonly property url frame: Qt.resolvedUrl("PageFrame.qml")
    readonly property url shellFrame: Qt.resolvedUrl("ShellFrame.qml")

    pages: ({
        "login": Qt.resolvedUrl("LoginRoutePage.qml"),
        "error": view.frame,
        "noConnection": view.frame,
        "mainShell": Qt.resolvedUrl("MainShellRoutePage.qml"),
        "home": view.frame,
        "chat": view.frame,
        "chatTools": view.frame,
        "focusRoomChat": view.frame,
        "focusRooms": view.frame,
        "newFocusRoom": view.frame,
        "knowledge": view.frame,
        "knowledgeFile": view.frame,
        "knowledgeTools": view.frame,
        "newTool": view.frame,
        "settingsShell": view.shellFrame,
        "settings": view.frame,
        "personalSettings": Qt.resolvedUrl("PersonalSettingsRoutePage.qml"),
        "preferencesSettings": view.frame,
        "peopleSettings": view.frame,
        "teamspacesSettings": view.frame,
        "subscriptionSettings": view.frame,
        "usageSettings": view.frame,
        "developer": Qt.resolvedUrl("DeveloperRoutePage.qml")
    })
    errorPage: Qt.createComponent(view.frame)
}
