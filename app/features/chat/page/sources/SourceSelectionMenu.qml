import QtQuick
import QtQuick.Layouts
import Dorvo.HttpImages
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Session
import Dorvo.Chat.State
import Dorvo.Chat.Page.Sources
import Dorvo.Knowledge.Picker

// The source menu of one conversation: all sources, the assistant's own knowledge, or one space,
// folder or document picked in the embedded resource picker. Every choice closes the menu.
ColumnLayout {
    id: menu

    /// The conversation's thread, or empty for a new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// The texts of the current language.
    property AppTexts texts: null
    /// The id shown as selected in the picker, or empty.
    property string selectedId: settings.notifier && settings.notifier.selectedResourceIds.length > 0
                                ? settings.notifier.selectedResourceIds[0] : ""

    /// The menu is done and wants to close.
    signal closeRequested()

    spacing: 0

    ChatSettingsHandle {
        id: settings
        threadId: menu.threadId
        focusRoomId: menu.focusRoomId
    }
    CurrentUserDetailsHandle { id: user }

    function chooseMode(mode) {
        if (settings.notifier)
            settings.notifier.updateSourcesFromView(mode, undefined)
        menu.selectedId = ""
        menu.closeRequested()
    }

    SourceModeRow {
        objectName: "sourceModeAll"
        Layout.fillWidth: true
        label: menu.texts ? menu.texts.sourceMenuAllSources : ""
        current: settings.notifier !== null && settings.notifier.chatMode === "KNOWLEDGEBASE_ACCESSIBLE_TO_USER"
        leading: Component {
            InitialsAvatar {
                objectName: "userAvatar"
                // qmllint disable unqualified
                name: user.notifier && user.notifier.hasUser ? user.notifier.displayName : "U"
                // qmllint enable unqualified
            }
        }
        onTapped: menu.chooseMode("KNOWLEDGEBASE_ACCESSIBLE_TO_USER")
    }
    SourceModeRow {
        objectName: "sourceModeAiOnly"
        Layout.fillWidth: true
        label: menu.texts ? menu.texts.sourceModeAiOnly : ""
        current: settings.notifier !== null && settings.notifier.chatMode === "AI_ONLY"
        leading: Component {
            Image {
                source: PackagedImages.source(Qt.resolvedUrl("spark.svg"))
                sourceSize.width: 24
                sourceSize.height: 24
                width: 24
                height: 24
            }
        }
        onTapped: menu.chooseMode("AI_ONLY")
    }
    Item { implicitHeight: 12 }
    ResourcePickerDialog {
        objectName: "sourcePicker"
        Layout.fillWidth: true
        texts: menu.texts
        scope: "all"
        initialSelectedId: menu.selectedId
        selection: menu.selectedId
        requireEditPermission: false
        warnNotIndexed: true
        onSelected: node => {
            if (settings.notifier)
                settings.notifier.updateSourcesFromView("", [node.id])
            menu.closeRequested()
        }
    }
}
