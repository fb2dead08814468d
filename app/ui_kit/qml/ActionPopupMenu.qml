import QtQuick
import QtQuick.Templates as T
import Dorvo.UiKit.Base

// The popup rendering of an action menu, placed at its anchor point above every modal.
KitPopup {
    id: menu
    /// The entries, in order.
    property var entries: []
    /// Whether any entry shows an icon: entries without one then keep the icon column empty.
    readonly property bool anyEntryHasIcon: entries.some(e => e && (e.icon ?? 0) !== 0)
    /// Anchor point in window coordinates.
    property point anchor: Qt.point(0, 0)
    /// "auto" (top-left corner at the anchor) or "forceLeft" (top-right corner at the anchor).
    property string expansion: "auto"
    property real minMenuWidth: 0
    property real maxMenuWidth: 600
    property real maxMenuHeight: Infinity
    /// Called once the menu has closed.
    property var resolveClosed: null
    property var pendingEntry: null
    property real widest: 0

    parent: T.Overlay.overlay
    modal: false
    focus: true
    padding: 0
    topPadding: 4
    bottomPadding: 4
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    width: Math.max(minMenuWidth, Math.min(maxMenuWidth, widest))
    height: Math.min(maxMenuHeight, list.implicitHeight + topPadding + bottomPadding)
    readonly property point position: KitUtils.popupMenuPosition(anchor, expansion, Qt.size(width, height),
                                                                 Qt.size(parent ? parent.width : 0, parent ? parent.height : 0))
    x: position.x
    y: position.y

    background: Rectangle {
        radius: 12
        color: Theme.colors.surface
        border.color: Theme.colors.outline
        border.width: 1
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.margins: -2
            anchors.topMargin: 2
            anchors.bottomMargin: -6
            radius: 14
            color: Theme.colors.shadow
        }
    }
    contentItem: Flickable {
        clip: true
        contentHeight: list.implicitHeight
        implicitHeight: list.implicitHeight
        Column {
            id: list
            width: menu.availableWidth
            Repeater {
                model: menu.entries
                MenuEntryPopupItem {
                    required property var modelData
                    entry: modelData ?? ({ kind: "" })
                    width: parent ? parent.width : 0
                }
                // Wired here rather than inside the delegate, which cannot see this file's ids.
                onItemAdded: (index, item) => {
                    const widen = () => { menu.widest = Math.max(menu.widest, item.implicitWidth) }
                    item.iconColumn = Qt.binding(() => menu.anyEntryHasIcon)
                    widen()
                    item.implicitWidthChanged.connect(widen)
                    item.picked.connect(() => {
                        menu.pendingEntry = item.entry
                        menu.close()
                    })
                }
            }
        }
    }

    onClosed: {
        const entry = pendingEntry
        const resolve = resolveClosed
        const host = parent
        resolveClosed = null
        if (entry) {
            if (entry.kind === "sheetPage")
                Modals.showModalSheet(host, [entry.page], { wrapContent: entry.wrapContent })
            else if (entry.tap)
                entry.tap()
        }
        if (resolve)
            resolve()
        menu.destroy()
    }
}
