import QtQuick
import Dorvo.UiKit
import Dorvo.Shell

// A tool call or web search that the thread's history stored: its card, lined up with the answer
// text; nothing when the message carries no finished call or search.
Item {
    id: root

    /// The stored tool call's card, or null.
    property var toolCall: null
    /// The stored web search's card, or null.
    property var webSearch: null
    /// Equal for equal role and content.
    property int revealKey: 0
    /// The texts of the current language.
    required property AppTexts texts
    /// Narrow layout: the smaller sizes.
    property bool compact: false
    /// Opens a result's address.
    property var openLink: null

    readonly property bool hasCard: toolCall !== null || webSearch !== null
    readonly property real sideSpace: compact ? 8 : 16
    readonly property real indent: compact ? 28 : 40

    implicitHeight: hasCard ? reveal.implicitHeight + 4 : 0
    visible: hasCard

    MessageRevealAnimation {
        id: reveal
        x: root.sideSpace + root.indent
        y: 2
        width: root.width - 2 * root.sideSpace - root.indent
        height: implicitHeight
        revealKey: root.revealKey

        Loader {
            width: reveal.width
            active: root.hasCard
            sourceComponent: root.toolCall !== null ? toolCallComponent : webSearchComponent
        }
    }

    // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
    // inside it, though the components are only built in this file.
    // qmllint disable unqualified
    Component {
        id: toolCallComponent
        ToolCallCard { card: root.toolCall; texts: root.texts }
    }
    Component {
        id: webSearchComponent
        WebSearchCard { card: root.webSearch; texts: root.texts; openLink: root.openLink }
    }
    // qmllint enable unqualified
}
