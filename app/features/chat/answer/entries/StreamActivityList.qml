import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Answer.Entries

// The live cards of an answer being produced: its web searches, then its tool calls, 12 px apart,
// indented under the answer's avatar; nothing while there are none. The cards' lists change rows
// in place, so a card the user opened stays open while later events arrive.
Item {
    id: root

    /// The answer's message key.
    property string messageKey: ""
    /// The texts of the current language.
    required property AppTexts texts
    /// Narrow layout: a smaller indent.
    property bool compact: false
    /// Opens a result's address.
    property var openLink: null
    /// How many cards show.
    readonly property int cardCount: activity.webSearches.count + activity.toolCalls.count

    implicitHeight: cardCount > 0 ? cards.implicitHeight + 8 : 0
    visible: cardCount > 0

    StreamActivityModel { id: activity; messageKey: root.messageKey }

    Column {
        id: cards
        objectName: "cards"
        x: root.compact ? 32 : 52
        width: Math.max(0, root.width - x)
        spacing: 12
        // A delegate is a component: 6.4's qmllint reports this file's ids used inside it.
        // qmllint disable unqualified
        Repeater {
            model: activity.webSearches
            WebSearchCard {
                width: cards.width
                texts: root.texts
                openLink: root.openLink
            }
        }
        Repeater {
            model: activity.toolCalls
            ToolCallCard {
                width: cards.width
                texts: root.texts
            }
        }
        // qmllint enable unqualified
    }
}
