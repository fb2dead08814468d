import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Answer.Copy

// "More options" under a finished answer: a menu with "Copy as Markdown", which copies the raw
// markdown. The icon shows the outcome of that copy for two seconds.
ActionIconButton {
    id: root
    /// The texts of the current language.
    required property AppTexts texts
    /// The answer's markdown as the server sent it.
    property string content
    /// What copies: by default the app's clipboard service.
    property var clipboard: defaultClipboard
    /// The control's state, for views and tests.
    readonly property alias copyState: control.state
    /// The menu's entries.
    readonly property var menuEntries: [markdownEntry]

    iconCode: control.state === CopyControl.Success ? 0xEA5E : control.state === CopyControl.Error ? 0xEA05 : 0xEA95
    iconSize: control.state === CopyControl.Idle ? 20 : 24
    iconColor: control.state === CopyControl.Success ? Theme.colors.statusSuccess
             : control.state === CopyControl.Error ? Theme.colors.statusError : Theme.colors.textSecondary
    tooltip: texts.copyMoreOptions
    pressAction: () => Modals.showActionMenu(root, root.menuEntries, KitUtils.viewBottomLeft(root), { expansion: "auto" })

    CopyControl { id: control }
    AnswerClipboard { id: defaultClipboard }

    property MenuButtonItem markdownEntry: MenuButtonItem {
        icon: 0xEC41
        label: root.texts.copyAsMarkdown
        tap: () => root.copyMarkdown()
    }

    /// Copies the raw markdown unless the last outcome still shows. The kit's menu has already
    /// closed itself when its entry runs.
    function copyMarkdown() {
        if (!control.begin())
            return
        const ok = root.clipboard.copyRawText(root.content)
        control.finish(ok)
        if (!ok)
            Toasts.showErrorToast(root.texts.copyFailed)
    }
}
