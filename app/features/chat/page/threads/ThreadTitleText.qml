import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Page.Threads

// A thread's title for the chat header: the default title without a thread; "Generating
// title..." while a new thread's title is on its way (at most for a while, then the default);
// otherwise the title, or the default title while the thread has none.
AppText {
    id: root

    /// The thread, or empty.
    property string threadId: ""
    /// The title shown while the thread has none.
    property string defaultTitle: ""
    /// The texts of the current language.
    property AppTexts texts: null
    /// True while the title is on its way.
    readonly property bool generating: root.threadId !== "" && lookup.title === "" && lookup.loading
                                       && !placeholder.timedOut && !lookup.failed

    objectName: "threadTitleText"
    text: {
        if (root.threadId === "" || lookup.failed || placeholder.timedOut)
            return root.defaultTitle
        if (root.generating)
            return root.texts ? root.texts.threadGeneratingTitle : ""
        // A thread's empty title shows as it is until the wait above gives up.
        return lookup.found ? lookup.title : root.defaultTitle
    }
    textStyle: Theme.text.heading18
    elide: Text.ElideRight
    maximumLineCount: 1
    wrapMode: Text.NoWrap

    ThreadLookup { id: lookup; threadId: root.threadId }
    TitlePlaceholder {
        id: placeholder
        threadId: root.threadId
        title: lookup.title
        failed: lookup.failed
    }
    Shimmer {
        objectName: "titleShimmer"
        anchors.fill: parent
        visible: root.generating
        running: visible
        opacity: 0.3
    }
}
