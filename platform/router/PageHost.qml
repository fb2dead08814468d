import QtQuick

// One navigator: shows the top page of `stack` and keeps the pages below it alive but hidden.
// A page whose key is still on the stack is updated in place (its `route` is replaced); a page
// whose key left the stack is destroyed.
Item {
    id: host

    // The page maps of this navigator, bottom first.
    property var stack: []
    // Route name -> Component or component URL (RouterView.pages).
    property var pages: ({})
    // The page of a location that did not resolve.
    property Component errorPage
    // The RouterView, handed to every page in its route (a shell's outlet reads its pages).
    property Item view
    // The item of the top page.
    property Item currentItem: null

    property var itemsByKey: ({})
    property var componentsByUrl: ({})

    onStackChanged: sync()
    onViewChanged: sync()
    onPagesChanged: sync()
    Component.onDestruction: {
        for (const key in host.itemsByKey)
            host.itemsByKey[key].item.destroy()
    }

    function componentFor(page) {
        if (page.isError)
            return host.errorPage
        const entry = host.pages[page.name]
        if (entry === undefined || entry === null)
            return null
        if (typeof entry.createObject === "function")
            return entry
        // A URL, as text or as a url value.
        const url = String(entry)
        let component = host.componentsByUrl[url]
        if (!component) {
            component = Qt.createComponent(url)
            host.componentsByUrl[url] = component
        }
        return component
    }

    function routeOf(page) {
        const route = Object.assign({}, page)
        route.view = host.view
        return route
    }

    function sync() {
        if (!host.view)
            return
        const kept = {}
        let top = null
        for (let i = 0; i < host.stack.length; ++i) {
            const page = host.stack[i]
            const component = componentFor(page)
            let entry = host.itemsByKey[page.key]
            if (entry && entry.component !== component) {
                entry.item.destroy()
                entry = undefined
            }
            if (!entry) {
                if (!component || component.status !== Component.Ready) {
                    if (component)
                        console.error("RouterView: the page of", page.name, "failed:", component.errorString())
                    continue
                }
                const item = component.createObject(host, { route: routeOf(page), visible: false,
                                                            width: host.width, height: host.height })
                if (!item)
                    continue
                entry = { item: item, component: component }
            } else {
                entry.item.route = routeOf(page)
            }
            kept[page.key] = entry
            entry.item.z = i
            top = entry
        }
        for (const key in host.itemsByKey) {
            if (kept[key] !== host.itemsByKey[key])
                host.itemsByKey[key].item.destroy()
        }
        host.itemsByKey = kept
        for (const key in kept)
            kept[key].item.visible = kept[key] === top
        host.currentItem = top ? top.item : null
    }

    onWidthChanged: {
        for (const key in host.itemsByKey)
            host.itemsByKey[key].item.width = host.width
    }
    onHeightChanged: {
        for (const key in host.itemsByKey)
            host.itemsByKey[key].item.height = host.height
    }
}
