import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.State
import Dorvo.Chat.Page.Messages
import Dorvo.Chat.Page.Composer
import Dorvo.Chat.Page

// One conversation: the message list with the composer laid over its bottom edge. From 848 px on
// the column keeps the user's width between two resize handles (a thread only); the history's
// load error replaces the whole column, centred over the view.
Item {
    id: view

    /// The thread, or empty for the new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// The texts of the current language.
    property AppTexts texts: null
    /// The last measured height of the composer area; the list keeps that much room below.
    property real composerHeight: 0

    readonly property ChatWidthNotifier chatWidth: widthHandle.notifier
    readonly property bool columned: view.chatWidth !== null && view.chatWidth.columned(view.width)
    readonly property real columnWidth: view.chatWidth !== null
                                        ? view.chatWidth.columnWidthFor(view.width, view.chatWidth.width) : view.width

    readonly property ThreadHistoryNotifier history: historyHandle.notifier
    readonly property bool historyLoading: view.history === null || (view.history.loading && !view.history.hasValue)
    readonly property bool historyFailed: view.threadId !== "" && view.history !== null && view.history.hasError
                                          && !view.history.loading
    readonly property bool historyEmpty: view.history !== null && view.history.hasValue && view.history.keys.length === 0
    /// "new", "loading", "failed" or "loaded".
    readonly property string contentState: view.threadId === "" ? "new"
                                           : view.historyFailed ? "failed"
                                           : view.historyLoading ? "loading" : "loaded"
    readonly property string listKey: view.contentState === "new" ? "chat_inner_new"
                                      : view.contentState === "loading" ? "chat_inner_" + view.threadId + "_loading"
                                      : "chat_inner_" + view.threadId
    readonly property string composerKey: "chat_input_area_" + (view.threadId !== "" ? view.threadId : "new")
    readonly property bool showWelcome: view.contentState !== "loading" && view.historyEmpty

    ChatWidthHandle { id: widthHandle }
    ThreadHistoryHandle { id: historyHandle; threadId: view.threadId }
    ChatViewController {
        id: controller
        threadId: view.threadId
        focusRoomId: view.focusRoomId
    }

    Item {
        id: column
        objectName: "chatColumn"
        width: view.columnWidth
        height: view.height
        x: view.columned ? (view.width - view.columnWidth) / 2 : 0

        Item {
            objectName: "chat_content_stack"
            anchors.fill: parent
            clip: true
            visible: view.contentState !== "failed"

            // 6.4's qmllint counts every delegate as a scope boundary and reports this file's ids
            // used inside it, though the delegates are only built in this view.
            // qmllint disable unqualified
            // The list is built afresh when its key changes (new chat, placeholder, thread).
            Repeater {
                model: view.contentState !== "failed" ? [view.listKey] : []
                delegate: ChatMessageList {
                    required property string modelData
                    objectName: modelData
                    width: column.width
                    height: column.height
                    threadId: view.threadId
                    focusRoomId: view.focusRoomId
                    composerHeight: view.composerHeight
                    isPlaceholder: view.contentState === "loading"
                    texts: view.texts
                }
            }

            Repeater {
                model: view.contentState !== "failed" ? [view.composerKey] : []
                delegate: SizeReporter {
                    required property string modelData
                    objectName: modelData
                    width: column.width
                    anchors.bottom: parent ? parent.bottom : undefined
                    onSizeReported: size => {
                        controller.composerSizeChanged(size.width, size.height)
                        view.composerHeight = size.height
                    }
                    ChatComposer {
                        width: column.width
                        threadId: view.threadId
                        focusRoomId: view.focusRoomId
                        showWelcome: view.showWelcome
                        texts: view.texts
                    }
                }
            }
            // qmllint enable unqualified
        }
    }

    // The error view exists only while the history has failed.
    // qmllint disable unqualified
    Loader {
        objectName: "chatHistoryError"
        anchors.fill: parent
        active: view.contentState === "failed"
        sourceComponent: Item {
            Column {
                anchors.centerIn: parent
                width: parent.width
                LoadErrorView {
                    objectName: "historyLoadError"
                    width: parent.width
                    error: ({ family: "network", message: view.history ? view.history.errorMessage : "" })
                    retryAction: () => controller.retryHistory()
                    showMessageImmediately: true
                    message: view.texts ? view.texts.chatHistoryLoadError : ""
                }
                Item { width: 1; height: 150 }
            }
        }
    }
    // qmllint enable unqualified

    // qmllint disable unqualified
    Loader {
        objectName: "leftResizeHandle"
        active: view.columned && view.threadId !== "" && view.contentState !== "failed"
        width: 24
        height: view.height
        x: column.x - 24
        sourceComponent: ChatResizeHandle {
            isLeft: true
            onDragged: delta => view.chatWidth.dragBy(delta, true, view.width - 48)
        }
    }

    Loader {
        objectName: "rightResizeHandle"
        active: view.columned && view.threadId !== "" && view.contentState !== "failed"
        width: 24
        height: view.height
        x: column.x + column.width
        sourceComponent: ChatResizeHandle {
            isLeft: false
            onDragged: delta => view.chatWidth.dragBy(delta, false, view.width - 48)
        }
    }
    // qmllint enable unqualified
}
