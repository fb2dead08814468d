import QtQuick
import Dorvo.Router
import Dorvo.Shell
import Dorvo.Shell.Navigation

// The router's view over the fixture's router, with the navigation shell and the status pages
// and plain stand-ins for the sections' pages: the settings pages are long scroll views, of
// which "/settings/preferences" does not register its scroll view with its location.
RouterView {
    id: view

    property AppTexts texts: null

    Component {
        id: plainPage
        Item {
            property var route
            objectName: route ? route.name : ""
        }
    }

    Component {
        id: scrollPage
        Flickable {
            id: flick
            property var route
            objectName: route ? route.name : ""
            contentHeight: 4000
            clip: true
            ScrollControllerRegistration {
                key: flick.route ? flick.route.matchedLocation : ""
                flickable: flick
            }
        }
    }

    Component {
        id: unregisteredScrollPage
        Flickable {
            property var route
            objectName: route ? route.name : ""
            contentHeight: 4000
            clip: true
        }
    }

    Component {
        id: settingsShell
        Item {
            id: shellPage
            property var route
            readonly property Item branchItem: outlet.currentItem
            objectName: "settingsShell"
            ShellOutlet {
                id: outlet
                anchors.fill: parent
                route: shellPage.route
            }
        }
    }

    Component {
        id: notFound
        PageNotFoundPage {}
    }

    pages: ({
        mainShell: Qt.resolvedUrl("qrc:/Dorvo/Shell/Navigation/NavigationShell.qml"),
        home: Qt.resolvedUrl("qrc:/Dorvo/Shell/Navigation/SideBarPage.qml"),
        chat: plainPage,
        chatTools: plainPage,
        focusRoomChat: plainPage,
        focusRooms: plainPage,
        newFocusRoom: plainPage,
        knowledge: plainPage,
        knowledgeFile: plainPage,
        knowledgeTools: plainPage,
        newTool: plainPage,
        settingsShell: settingsShell,
        settings: scrollPage,
        personalSettings: scrollPage,
        preferencesSettings: unregisteredScrollPage,
        developer: plainPage,
        login: plainPage
    })
    errorPage: notFound
}
