import QtQuick

// The place inside a shell's page where its active branch shows. Each branch keeps its own page
// host, so a branch's pages live on while another branch is shown.
Item {
    id: outlet

    // The shell page's route (its `route` property).
    property var route: null
    // The item of the active branch's top page.
    readonly property Item currentItem: {
        const active = outlet.route ? outlet.route.branchIndex : -1
        const host = active >= 0 ? branchHosts.itemAt(active) : null
        return host ? host.currentItem : null
    }

    Repeater {
        id: branchHosts
        model: outlet.route ? outlet.route.branches.length : 0

        PageHost {
            required property int index
            width: outlet.width
            height: outlet.height
            view: outlet.route ? outlet.route.view : null
            stack: outlet.route ? outlet.route.branches[index] : []
            visible: outlet.route !== null && outlet.route.branchIndex === index
        }
    }
}
