import QtQuick
import Dorvo.Shell
import Dorvo.Chat.Page.Threads

// One thread of the list: its row with the shown title. A thread without a title (a new thread
// whose title is being generated) shimmers with an empty title, and after a while without one it
// reads "New chat".
ThreadHistoryRow {
    id: item
    /// The thread as the list holds it ({id, title, focusRoomId, ...}).
    property var thread: ({})
    /// The open thread's id.
    property string selectedId: ""
    /// The texts of the current language.
    property AppTexts texts: null
    /// Runs with the thread when the row is tapped.
    property var chosen: null
    /// Opens the thread's menu: called with (context item, thread, point); resolves when it closes.
    property var showActions: null

    readonly property string threadTitle: item.thread.title ?? ""

    threadId: item.thread.id ?? ""
    title: item.threadTitle !== "" ? item.threadTitle : placeholder.timedOut && item.texts ? item.texts.newChat : ""
    selected: item.threadId !== "" && item.threadId === item.selectedId
    shimmering: placeholder.waiting
    tapped: () => { if (item.chosen) item.chosen(item.thread) }
    openActions: point => item.showActions ? item.showActions(item, item.thread, point) : undefined

    TitlePlaceholder {
        id: placeholder
        threadId: item.threadId
        title: item.threadTitle
    }
}
