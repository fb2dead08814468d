import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.State
import Dorvo.Chat.Answer.Entries
import Dorvo.Chat.Page.Messages

// The scrolling column of a conversation's messages, newest at the bottom just above the composer
// that lies over the list's lower edge. It follows the newest message as messages are added,
// holds the rows still while the reader is scrolled away, and offers a pill that jumps back.
Item {
    id: root

    /// The thread, or empty for the new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// The height of the composer laid over the list's bottom edge.
    property real composerHeight: 0
    /// True while the thread's history loads: the list shows sample messages under a skeleton.
    property bool isPlaceholder: false
    /// The texts of the current language.
    property AppTexts texts: null

    /// True while the list is at (or within 50 px of) its newest end.
    readonly property bool atNewest: messageModel.atNewest
    /// The rows (for tests and benchmarks: counters, key lookup).
    readonly property ChatMessageListModel rows: messageModel
    /// True while the jump to the newest message animates.
    readonly property bool jumping: jumpAnimation.running

    /// Scrolls to the newest message over 300 ms; the list counts as at its newest end at once.
    function jumpToNewest() {
        list.forceLayout();
        const from = list.contentY;
        // Places the newest row above the bottom margin, where the list rests at its newest end.
        list.positionViewAtIndex(0, ListView.End);
        const target = list.contentY;
        // From far away only the last screen is animated: passing every row on the way would
        // build each of them for a frame.
        list.contentY = Math.max(from, target - list.height);
        messageModel.atNewest = true;
        jumpAnimation.stop();
        jumpAnimation.from = list.contentY;
        jumpAnimation.to = target;
        jumpAnimation.start();
    }

    /// The distance from the view's bottom edge to the newest end (Infinity when that end is far
    /// enough away that its row is not built).
    function distanceToNewest() {
        const newest = list.itemAtIndex(0);
        if (!newest)
            return list.count > 0 ? Infinity : 0;
        const end = newest.y + newest.height + list.bottomMargin;
        return Math.max(end - (list.contentY + list.height), 0);
    }

    function updateAtNewest() {
        if (jumpAnimation.running)
            return;
        const distance = root.distanceToNewest();
        root.lastDistance = distance;
        messageModel.atNewest = distance <= 50;
    }

    // The distance kept when the composer changes its height.
    property real lastDistance: 0
    // The row count of the previous change; -1 before the first one is known.
    property int previousCount: -1

    ChatMessageListModel {
        id: messageModel
        threadId: root.threadId
        placeholder: root.isPlaceholder
    }

    ListView {
        id: list
        objectName: "messageListView"
        anchors.fill: parent
        clip: true
        verticalLayoutDirection: ListView.BottomToTop
        boundsBehavior: Flickable.StopAtBounds
        topMargin: 16
        bottomMargin: root.composerHeight
        model: messageModel
        // Rows already built stay while the reader scrolls a little.
        cacheBuffer: 800

        // 6.4's qmllint takes the delegate for a scope of its own and reports this file's ids
        // inside it, though the delegate is only built in this file's context (6.5's
        // `pragma ComponentBehavior: Bound` would say so).
        // qmllint disable unqualified
        delegate: Item {
            id: row
            required property int index
            required property string messageKey
            required property chatMessageValue message
            required property bool isStreaming
            property bool laidOut: false

            x: 16
            width: ListView.view.width - 32
            // A key without a message takes no space.
            height: entry.message.hasMessage ? entry.implicitHeight : 0

            ChatMessageView {
                id: entry
                width: parent.width
                threadId: root.threadId
                focusRoomId: root.focusRoomId
                messageKey: row.messageKey
                message: row.message
                isStreaming: row.isStreaming
                texts: root.texts
            }

            onHeightChanged: {
                if (row.laidOut)
                    messageModel.noteRowLaidOut(row.messageKey);
                else if (settleTimer.running)
                    settleTimer.restart();
            }
            // The first layout of a finished row settles once its text knows its width; changes
            // after it are layouts again. An answer's end (its actions, then its final text a
            // frame later) is its first layout as a finished row: it settles once its height has
            // been still for a moment.
            function settle() {
                row.laidOut = !row.isStreaming;
            }
            onIsStreamingChanged: {
                row.laidOut = false;
                if (!row.isStreaming) {
                    settleTimer.interval = 100;
                    settleTimer.restart();
                }
            }
            // A timer rather than Qt.callLater: it goes with the row, and a call queued for a row
            // that is gone crashes the 6.4 engine.
            Timer {
                id: settleTimer
                interval: 0
                running: true
                onTriggered: row.settle()
            }
            Component.onCompleted: messageModel.noteRowBuilt(row.messageKey)
        }
        // qmllint enable unqualified

        onContentYChanged: root.updateAtNewest()
        onHeightChanged: root.updateAtNewest()
        // Rows arriving or growing move the newest end without a scroll.
        onContentHeightChanged: root.updateAtNewest()
        // Dragging the list takes the focus from the composer, as it hides a keyboard.
        onDraggingChanged: {
            if (dragging)
                list.forceActiveFocus();
        }

        // The composer grew or shrank: the list keeps its distance from the newest end, so the
        // newest message stays just above the composer.
        onBottomMarginChanged: {
            const newest = list.itemAtIndex(0);
            if (!newest || jumpAnimation.running || !isFinite(root.lastDistance))
                return;
            list.contentY = newest.y + newest.height + list.bottomMargin - list.height - root.lastDistance;
        }

        NumberAnimation {
            id: jumpAnimation
            target: list
            property: "contentY"
            duration: 300
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
            onStopped: {
                // Rows built on the way may have moved the end: settle on it exactly.
                if (list.contentY === jumpAnimation.to)
                    list.positionViewAtIndex(0, ListView.End);
                root.updateAtNewest();
            }
        }
    }

    Connections {
        target: messageModel
        function onCountChanged() {
            if (!messageModel.loaded)
                return;
            const count = messageModel.count;
            const grew = root.previousCount >= 0 && count > root.previousCount;
            root.previousCount = count;
            if (grew)
                deferredJump.restart();
        }
        // The first history shown is the list's first build: it opens at the newest end as it
        // is, without scrolling there.
        function onLoadedChanged() {
            root.previousCount = messageModel.loaded ? messageModel.count : -1;
            if (messageModel.loaded)
                deferredUpdate.restart();
        }
    }

    RespondingIndicator {
        id: indicator
        objectName: "respondingIndicator"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.composerHeight
        width: Math.min(implicitWidth, root.width - 32)
        isStreaming: messageModel.isStreaming
        texts: root.texts
        opacity: root.atNewest ? 0 : 1
        enabled: !root.atNewest
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
        onTapped: root.jumpToNewest()
    }

    // Timers rather than Qt.callLater: they go with the list, and a call queued for a list that
    // is gone (the route changed) crashes the 6.4 engine.
    Timer {
        id: deferredUpdate
        interval: 0
        onTriggered: root.updateAtNewest()
    }
    Timer {
        id: deferredJump
        interval: 0
        onTriggered: root.jumpToNewest()
    }

    Component.onCompleted: {
        root.previousCount = messageModel.loaded ? messageModel.count : -1;
        deferredUpdate.restart();
    }
}
