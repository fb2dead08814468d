import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit

// One row of the thread list: the title on one line, highlighted while its thread is open. The
// more-actions button shows while the pointer is over the row or its menu is open, and always on
// narrow windows; a right click opens the same menu at the pointer.
Item {
    id: row
    /// The thread.
    property string threadId: ""
    /// The title as shown (may be empty while the thread has none yet).
    property string title: ""
    /// Highlighted: its thread is open.
    property bool selected: false
    /// The title is on its way: the row shimmers.
    property bool shimmering: false
    /// Runs on a tap.
    property var tapped: null
    /// Opens the thread's menu at a point in window coordinates; may return a promise that
    /// resolves when the menu closes.
    property var openActions: null
    /// True while the row's menu is open (from its button or a right click).
    property bool menuOpen: false
    readonly property bool hovered: hover.hovered
    readonly property bool narrow: Theme.isTabletOrSmaller(Window.width)
    readonly property bool actionsShown: narrow || hovered || menuOpen || moreButton.open
    // Outlives the row: a menu that closes after the row went must not touch it.
    readonly property var _life: ({ mounted: true })

    objectName: "threadRow_" + threadId
    implicitHeight: 36
    Component.onDestruction: _life.mounted = false

    /// Opens the menu at `point` and keeps `menuOpen` set until it closes.
    function openMenuAt(point) {
        if (!row.openActions)
            return undefined
        row.menuOpen = true
        const life = row._life
        const closed = row.openActions(point)
        const reset = () => { if (life.mounted) row.menuOpen = false }
        if (closed && typeof closed.then === "function")
            closed.then(reset, reset)
        else
            reset()
        return closed
    }

    Rectangle {
        id: background
        anchors.fill: parent
        radius: 8
        color: row.selected ? Theme.colors.surfaceMuted : "transparent"
        Behavior on color { ColorAnimation { duration: 200 } }
    }
    Shimmer {
        objectName: "titleShimmer"
        anchors.fill: parent
        anchors.margins: 4
        visible: row.shimmering
        running: visible
        opacity: 0.3
    }
    HoverHandler { id: hover }
    MouseArea {
        objectName: "threadRowArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                row.openMenuAt(mapToItem(null, mouse.x, mouse.y))
            else if (row.tapped)
                row.tapped()
        }
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 4
        spacing: 4
        AppText {
            objectName: "threadTitle"
            Layout.fillWidth: true
            text: row.title
            elide: Text.ElideRight
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            textStyle: Theme.text.body14Medium
        }
        MoreActionsButton {
            id: moreButton
            objectName: "threadMoreButton"
            visible: row.actionsShown
            openMenu: point => row.openMenuAt(point)
        }
    }
}
