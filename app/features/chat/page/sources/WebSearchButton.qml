import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.State
import Dorvo.Chat.Page.Sources

// The composer's web-search toggle: a globe, in the active colour while answers may search the web.
Item {
    id: root

    /// The conversation's thread, or empty for a new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// The texts of the current language.
    property AppTexts texts: null
    /// True while web search is on.
    readonly property bool webSearchEnabled: settings.notifier ? settings.notifier.isWebSearchEnabled : false

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    ChatSettingsHandle {
        id: settings
        threadId: root.threadId
        focusRoomId: root.focusRoomId
    }

    ActionIconButton {
        id: button
        objectName: "webSearchButton"
        anchors.centerIn: parent
        iconCode: 0xEB54
        iconSize: 22
        iconColor: root.webSearchEnabled ? Theme.colors.primary : Theme.colors.iconMuted
        tooltip: root.texts ? root.texts.webSearch : ""
        enabled: settings.notifier !== null
        Accessible.checkable: true
        Accessible.checked: root.webSearchEnabled
        onClicked: ChatSourceActions.toggleWebSearch(settings.notifier)
    }
}
