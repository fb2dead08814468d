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
    property url navigationShell: "qrc:/Dorvo/Shell/Navigation/NavigationShell.qml"
    // The page of "/settings" on narrow windows.
    property url settingsMenu: "qrc:/Dorvo/Shell/Settings/Layout/SettingsMenuPage.qml"

    readonly property url frame: Qt.resolvedUrl("PageFrame.qml")
    // The chat section's frames with the chat's screens in their slots (the chat page module).
    readonly property url chatSection: "qrc:/Dorvo/Chat/Page/ChatRoutePage.qml"
    readonly property url chatHome: "qrc:/Dorvo/Chat/Page/ChatHomePage.qml"

    pages: ({
        "login": Qt.resolvedUrl("LoginRoutePage.qml"),
        "error": Qt.resolvedUrl("ErrorRoutePage.qml"),
        "noConnection": "qrc:/Dorvo/Shell/Navigation/NoConnectionPage.qml",
        "mainShell": Qt.resolvedUrl("MainShellRoutePage.qml"),
        "home": view.chatHome,
        "chat": view.chatSection,
        "chatTools": view.chatSection,
        "focusRoomChat": view.chatSection,
        "focusRooms": view.chatSection,
        "newFocusRoom": view.chatSection,
        "knowledge": view.frame,
        "knowledgeFile": view.frame,
        "knowledgeTools": view.frame,
        "newTool": view.frame,
        "settingsShell": "qrc:/Dorvo/Shell/Settings/Layout/SettingsLayout.qml",
        "settings": Qt.resolvedUrl("SettingsRoutePage.qml"),
        "personalSettings": Qt.resolvedUrl("PersonalSettingsRoutePage.qml"),
        "preferencesSettings": Qt.resolvedUrl("PreferencesSettingsRoutePage.qml"),
        "peopleSettings": view.frame,
        "teamspacesSettings": view.frame,
        "subscriptionSettings": view.frame,
        "usageSettings": view.frame,
        "developer": Qt.resolvedUrl("DeveloperRoutePage.qml")
    })
    errorPage: Qt.createComponent("qrc:/Dorvo/Shell/Navigation/PageNotFoundPage.qml")
}
