import QtQuick
import Dorvo.UiKit
import Dorvo.Shell

// Placeholder of the answer view until its renderer lands: plain markdown, no chips.
TextEdit {
    id: root

    /// The answer's markdown as the assistant wrote it (the view normalises it).
    property string content: ""
    /// The thread whose sources the citation tags resolve against; empty for a new chat.
    property string threadId: ""
    /// The message's key.
    property string messageKey: ""
    /// True while the answer is still streaming in.
    property bool streaming: false
    /// The texts of the current language.
    property AppTexts texts: null

    /// A citation chip was tapped; chipRect is the chip's rectangle in this item's coordinates.
    signal citationTapped(int citationIndex, rect chipRect)

    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    textFormat: TextEdit.MarkdownText
    text: root.content
    color: Theme.colors.text
}
