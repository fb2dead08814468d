import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Chat.State

// One source mode of the composer's source panel ("All sources I can access", "AI knowledge"):
// a check mark while it is the conversation's mode; a tap switches to it, drops the panel's
// document selection and closes the panel.
T.ItemDelegate {
    id: root

    /// The conversation's thread, or empty for the new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// The mode's wire value ("KNOWLEDGEBASE_ACCESSIBLE_TO_USER", "AI_ONLY").
    required property string mode
    /// The row's label.
    required property string label
    /// What stands before the label (an avatar, an icon).
    property Component leading: null
    /// True while the conversation uses this row's mode.
    readonly property bool current: settings.notifier !== null && settings.notifier.chatMode === root.mode

    /// The mode was chosen: the panel forgets its document selection.
    signal chosen()

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding)
    leftInset: 8
    rightInset: 8
    leftPadding: 16
    rightPadding: 16
    topPadding: 8
    bottomPadding: 8
    hoverEnabled: true

    ChatSettingsHandle { id: settings; threadId: root.threadId; focusRoomId: root.focusRoomId }

    contentItem: RowLayout {
        spacing: 6
        Loader { sourceComponent: root.leading; Layout.alignment: Qt.AlignVCenter }
        AppText {
            Layout.fillWidth: true
            text: root.label
            textStyle: Theme.text.body14Medium
            wrapMode: Text.Wrap
            maximumLineCount: 2
        }
        Icon {
            objectName: "checkMark"
            visible: root.current
            code: 0xEA5E
            size: 24
            color: Theme.colors.textSecondary
        }
    }
    background: Rectangle {
        radius: 6
        color: Theme.colors.textPrimary
        opacity: root.pressed ? 0.10 : root.hovered ? 0.06 : 0
    }

    onClicked: {
        // The settings ignore an unchanged mode; the other modes clear the selected documents.
        if (settings.notifier)
            settings.notifier.updateSourcesFromView(root.mode, undefined)
        root.chosen()
        Modals.popRootNavigator()
    }
}
