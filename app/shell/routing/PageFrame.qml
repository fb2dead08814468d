import QtQuick

// An empty page that stands for a route whose page is built elsewhere; named after its route
// ("pageNotFound" for a location no route matches).
Item {
    id: frame

    property var route: null

    objectName: frame.route === null ? "" : (frame.route.isError ? "pageNotFound" : frame.route.name)
}
