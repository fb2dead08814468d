import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.State
import Dorvo.Chat.Page.Sources

// The composer's tools control: a tool icon, in the active colour while tools are selected; it
// opens the tool menu above itself.
Item {
    id: root

    /// The conversation's thread, or empty for a new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// True in the composer's two-row layout.
    property bool compact: false
    /// The texts of the current language.
    property AppTexts texts: null
    /// True while at least one tool is selected.
    readonly property bool hasSelection: settings.notifier ? settings.notifier.selectedToolIds.length > 0 : false
    /// The open tool menu.
    readonly property AnchoredPopup menu: popup

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    ChatSettingsHandle {
        id: settings
        threadId: root.threadId
        focusRoomId: root.focusRoomId
    }

    ActionIconButton {
        id: button
        objectName: "toolsButton"
        anchors.centerIn: parent
        iconCode: 0xEB40
        iconSize: 22
        iconColor: root.hasSelection ? Theme.colors.primary : Theme.colors.iconMuted
        tooltip: root.texts ? root.texts.selectTools : ""
        onClicked: popup.openAtButton()
    }

    AnchoredPopup {
        id: popup
        objectName: "toolMenuPopup"
        button: button
        compact: root.compact
        maxCardWidth: 320
        texts: root.texts
        // The menu is compiled when it first opens, not with the composer.
        // qmllint disable unqualified
        content: Component {
            Loader {
                source: "qrc:/Dorvo/FocusRooms/Views/ToolSelectionMenu.qml"
                onLoaded: {
                    item.threadId = Qt.binding(() => root.threadId)
                    item.focusRoomId = Qt.binding(() => root.focusRoomId)
                    item.texts = Qt.binding(() => root.texts)
                    item.closeRequested.connect(popup.close)
                }
            }
        }
        // qmllint enable unqualified
    }
}
