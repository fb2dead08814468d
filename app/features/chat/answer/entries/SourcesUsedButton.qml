import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.State
import Dorvo.Chat.Answer.Entries

// "n sources used" under an answer that cites sources: on narrow windows a sheet lists them, on
// wide ones the thread's side panel shows them (a second press of the same answer closes it).
IconLabelButton {
    id: root

    /// The thread the answer belongs to.
    required property string threadId
    /// The answer.
    required property chatMessageValue message
    /// The texts of the current language.
    required property AppTexts texts
    /// Narrow layout: a sheet instead of the side panel.
    property bool compact: Theme.isTabletOrSmaller(Window.window ? Window.window.width : 0)
    /// Runs the sources' actions in the sheet.
    required property SourceActionRunner actions

    readonly property int count: root.message.sourceCount

    visible: count > 0
    type: "text"
    buttonStyle: ButtonStyles.compactButtonStyle(ButtonStyles.textButtonStyle(Theme.colors.textSecondary))
    iconCode: 0xEFF2
    text: root.label(count, texts.localeName)
    // Done at once: the button does not wait for the sheet to close.
    pressAction: () => {
        if (root.compact)
            root.openSheet()
        else
            openSources.toggle(root.message)
    }

    ThreadOpenSources { id: openSources; threadId: root.threadId; texts: root.texts }
    MessageEntryModel { id: entry; message: root.message }

    /// "1 source used" or "n sources used" (the language is an argument so the binding follows it).
    function label(n, language) {
        return n === 1 ? root.texts.sourcesUsedOne : root.texts.sourcesUsedMany(String(n))
    }

    /// The sheet that lists the answer's sources.
    function openSheet() {
        Modals.showModalSheet(root, [{
            component: Qt.createComponent(Qt.resolvedUrl("SourcesSheetPage.qml")),
            properties: { views: entry.sourceViews(root.texts), texts: root.texts, actions: root.actions }
        }])
    }
}
