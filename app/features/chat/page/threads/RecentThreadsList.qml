import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Page.Threads

// The user's threads, newest activity first: pages in more threads as the list is scrolled (and
// by itself while the rows do not fill it), can be pulled to refresh, animates threads in as they
// arrive, marks the open thread and offers each thread's actions.
Item {
    id: root

    /// The highlighted thread's id, or empty.
    property string selectedId: ""
    /// The texts of the current language.
    property AppTexts texts: null
    /// The list's state (its rows, paging and reloads).
    readonly property RecentThreadsController controller: controller
    /// The thread actions the rows open.
    readonly property ThreadActionMenu actions: ThreadActionMenu { texts: root.texts }

    /// A thread was chosen ({id, title, focusRoomId}).
    signal selected(var thread)

    RecentThreadsController {
        id: controller
        view: threadList
        contentFits: threadList.height > 0 && threadList.contentHeight <= threadList.height
    }

    // Built for each failure anew: its retry count starts over with the error it shows.
    Loader {
        objectName: "threadsLoadError"
        anchors { top: parent.top; left: parent.left; right: parent.right; topMargin: 8 }
        active: controller.phase === "error"
        // 6.4's qmllint takes an inline component for a scope of its own (see below).
        // qmllint disable unqualified
        sourceComponent: LoadErrorView {
            error: root.controller.loadError
            retryAction: () => root.controller.refresh()
        }
        // qmllint enable unqualified
    }

    PullToRefresh {
        id: pull
        objectName: "threadsPullToRefresh"
        anchors.fill: parent
        // Stays during a reload, so the pull's indicator turns until the first page is back.
        visible: controller.phase !== "error"
        flickable: threadList
        refreshAction: () => controller.refresh()

        ListView {
            id: threadList
            objectName: "threadList"
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.DragOverBounds
            model: controller.model
            footer: controller.phase === "loaded" && controller.list && !controller.list.hasReachedMax ? loadingRow : null
            delegate: threadCell

            onContentYChanged: checkNearEnd()
            onContentHeightChanged: checkNearEnd()
            function checkNearEnd() {
                if (height <= 0 || contentHeight <= height)
                    return
                const pixels = contentY - originY
                const maxExtent = contentHeight - height
                if (pixels >= maxExtent - 200)
                    controller.scrolledNearEnd()
            }
        }
    }

    Component {
        id: loadingRow
        Item {
            objectName: "threadsLoadingRow"
            width: ListView.view ? ListView.view.width : 0
            height: 36
            Spinner {
                anchors.centerIn: parent
                width: 20
                height: 20
                strokeWidth: 2
            }
        }
    }

    // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
    // inside it, though the component is only built in this file's context.
    // qmllint disable unqualified
    Component {
        id: threadCell
        Item {
            id: cell
            required property int index
            required property string threadId
            required property var thread
            // Decided once, when the row is built: rows below the animated count were shown before.
            property bool animate: false
            property int delay: 0
            property bool wide: false
            property real fade: animate ? 0 : 1
            property real rise: animate ? 0 : 1
            property real slide: animate && wide ? 0 : 1

            objectName: "chat_item_" + threadId
            width: ListView.view ? ListView.view.width : 0
            height: row.implicitHeight + 2

            Component.onCompleted: {
                wide = !Theme.isTabletOrSmaller(Window.width)
                delay = Math.max(0, index - controller.animatedCount) * 25
                animate = index >= controller.animatedCount
            }

            Item {
                objectName: cell.wide ? "chat_item_" + cell.threadId + "_x" : ""
                width: cell.width - 8
                height: row.implicitHeight
                transform: Translate { x: -0.5 * cell.width * (1 - cell.slide) }
                RecentThreadItem {
                    id: row
                    width: parent.width
                    opacity: cell.fade
                    transform: Translate { y: 0.3 * row.height * (1 - cell.rise) }
                    thread: cell.thread
                    selectedId: root.selectedId
                    texts: root.texts
                    chosen: thread => root.selected(thread)
                    showActions: (context, thread, point) => root.actions.open(context, thread, point, "auto")
                }
            }

            SequentialAnimation {
                running: cell.animate
                PauseAnimation { duration: cell.delay }
                ParallelAnimation {
                    NumberAnimation { target: cell; property: "fade"; to: 1; duration: 250; easing.type: Easing.OutCubic }
                    NumberAnimation { target: cell; property: "rise"; to: 1; duration: 250; easing.type: Easing.OutCubic }
                    NumberAnimation { target: cell; property: "slide"; to: 1; duration: 250; easing.type: Easing.InOutCubic }
                }
            }
        }
    }
    // qmllint enable unqualified
}
