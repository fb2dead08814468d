import QtQuick
import Dorvo.UiKit
import Dorvo.Chat.State

// What a pick in the source panel's knowledge explorer does: the picked document becomes the
// conversation's only selected source (the mode turns to the selection) and the panel closes.
Item {
    id: root

    /// The conversation's thread, or empty for the new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""

    ChatSettingsHandle { id: settings; threadId: root.threadId; focusRoomId: root.focusRoomId }

    /// Selects the picked node (anything with an `id`) alone.
    function pick(node) {
        if (!node || !settings.notifier)
            return
        settings.notifier.updateSourcesFromView("", [String(node.id)])
        Modals.popRootNavigator()
    }
}
