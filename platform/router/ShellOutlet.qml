import QtQuick

// The place inside a shell's page where its active branch shows. Each branch keeps its own page
// host, so a branch's pages live on while another branch is shown.
Item {
    id: outlet

    // The shell page's route (its `route` property).
    property var route: null
    // The item of the active branch's top page (kept up to date here; read-only for users).
    property Item currentItem: null

    // One page host per branch, made when the branch count first asks for it.
    property var branchHosts: []

    onRouteChanged: update()

    Component {
        id: hostComponent
        PageHost {}
    }

    function refreshCurrentItem() {
        const active = outlet.route ? outlet.route.branchIndex : -1
        const host = active >= 0 && active < outlet.branchHosts.length ? outlet.branchHosts[active] : null
        outlet.currentItem = host ? host.currentItem : null
    }

    function update() {
        const route = outlet.route
        const count = route ? route.branches.length : 0
        while (outlet.branchHosts.length < count) {
            const host = hostComponent.createObject(outlet, {
                width: Qt.binding(() => outlet.width),
                height: Qt.binding(() => outlet.height)
            })
            host.currentItemChanged.connect(outlet.refreshCurrentItem)
            outlet.branchHosts.push(host)
        }
        for (let i = 0; i < outlet.branchHosts.length; ++i) {
            const host = outlet.branchHosts[i]
            const shown = i < count
            host.view = shown ? route.view : null
            host.pages = shown ? route.view.pages : ({})
            host.errorPage = shown ? route.view.errorPage : null
            host.stack = shown ? route.branches[i] : []
            host.visible = shown && route.branchIndex === i
        }
        refreshCurrentItem()
    }
}
