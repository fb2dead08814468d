import QtQuick
import Dorvo.Router

// Hosts the router's pages: the top page of the current stack, and for a shell the shell's page
// with the active branch's page inside (the shell places a ShellOutlet bound to its route).
// Every page component declares `property var route`: the page's map from Router.stack (key,
// name, location, matchedLocation, fullPath, params, query, error, branches...) plus `view`.
Item {
    id: root

    // The router whose stack is shown.
    property Router router
    // Route name -> Component or component URL (text); the shell routes' names too.
    property var pages: ({})
    // The page of a location that did not resolve.
    property Component errorPage
    // The item of the top page of the root stack (a shell's item for a shell).
    readonly property Item currentItem: host.currentItem

    PageHost {
        id: host
        anchors.fill: parent
        view: root
        pages: root.pages
        errorPage: root.errorPage
        stack: root.router ? root.router.stack : []
    }
}
