import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Answer.Copy

// "Copy text" under a finished answer: the answer's raw markdown as rich and plain text. The icon
// shows the outcome for two seconds; a press meanwhile does nothing.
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

    iconCode: control.state === CopyControl.Success ? 0xEA5E : control.state === CopyControl.Error ? 0xEA05 : 0xEA7A
    iconColor: control.state === CopyControl.Success ? Theme.colors.statusSuccess
             : control.state === CopyControl.Error ? Theme.colors.statusError : Theme.colors.textSecondary
    tooltip: texts.copyText
    pressAction: () => root.copy()

    CopyControl { id: control }
    AnswerClipboard { id: defaultClipboard }

    /// Copies the answer unless the last outcome still shows.
    function copy() {
        if (!control.begin())
            return
        const ok = root.clipboard.copyMarkdownRich(root.content)
        control.finish(ok)
        if (!ok)
            Toasts.showErrorToast(root.texts.copyFailed)
    }
}
