import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Routing
import Dorvo.FocusRooms.Views

// The composer's tool menu: a search field, the heading with the way to the tools page, and one
// row per tool, ticked when the conversation uses it. A selected tool that is gone is listed
// first, tinted, with a warning, so that it can be cleared.
ColumnLayout {
    id: menu

    /// The conversation's thread, or empty for a new chat.
    property string threadId: ""
    /// The page's focus room, or empty.
    property string focusRoomId: ""
    /// The texts of the current language.
    property AppTexts texts: null

    /// The menu wants to close (after leaving for the tools page).
    signal closeRequested()

    spacing: 4

    ToolSelectionController {
        id: controller
        threadId: menu.threadId
        focusRoomId: menu.focusRoomId
        searchText: search.text
    }
    AppNavigation { id: navigation }

    SearchField {
        id: search
        objectName: "toolSearchField"
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        Layout.topMargin: 6
        hint: (menu.texts ? menu.texts.searchForTools : "") + "..."
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 8
        Layout.topMargin: 6
        spacing: 8
        AppText {
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            text: menu.texts ? menu.texts.selectTools : ""
            textStyle: Theme.text.heading14
        }
        // The link keeps its whole width; the heading gives way first.
        Rectangle {
            id: manageTools
            objectName: "manageToolsLink"
            Layout.minimumWidth: manageRow.implicitWidth + 12
            Layout.preferredWidth: manageRow.implicitWidth + 12
            implicitHeight: manageRow.implicitHeight + 8
            radius: 6
            color: manageArea.containsMouse ? Theme.colors.surfaceSubtle : "transparent"
            Row {
                id: manageRow
                objectName: "manageToolsContent"
                anchors.centerIn: parent
                spacing: 4
                Icon { code: 0xEB04; size: 16; color: Theme.colors.primary; anchors.verticalCenter: parent.verticalCenter }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: menu.texts ? menu.texts.manageTools : ""
                    textStyle: Theme.text.caption12Strong
                    color: Theme.colors.primary
                }
            }
            MouseArea {
                id: manageArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    navigation.goToChatTools()
                    menu.closeRequested()
                }
            }
        }
    }

    // Three skeleton rows while the list loads for the first time.
    // Repeaters sit in a Column, not directly in the layout: on Qt 6.4 a layout can read a
    // delegate its Repeater has just destroyed, when the model changes while it lays out.
    Column {
        Layout.fillWidth: true
        visible: skeletons.count > 0
        spacing: menu.spacing
        Repeater {
            id: skeletons
            model: controller.loading && !controller.hasError ? 3 : 0
            delegate: Item {
                objectName: "toolSkeleton"
                width: parent ? parent.width : 0
                implicitHeight: 40
                Shimmer {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    anchors.topMargin: 6
                    anchors.bottomMargin: 6
                }
            }
        }
    }

    // Created only on a failure: the view reports any error it is given.
    Loader {
        objectName: "toolLoadError"
        Layout.fillWidth: true
        active: controller.hasError
        visible: active
        // qmllint disable unqualified
        sourceComponent: LoadErrorView {
            error: controller.errorMessage
            retryAction: () => controller.retry()
        }
        // qmllint enable unqualified
    }

    AppText {
        objectName: "noToolsText"
        visible: !controller.loading && !controller.hasError && controller.rows.length === 0
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        horizontalAlignment: Text.AlignHCenter
        text: menu.texts ? menu.texts.noToolsAvailable : ""
        color: Theme.colors.textSecondary
    }

    Column {
        Layout.fillWidth: true
        visible: toolRows.count > 0
        spacing: menu.spacing
        Repeater {
            id: toolRows
            model: controller.rows
            delegate: SelectableRow {
                id: row
                required property var modelData
                objectName: "toolRow_" + modelData.id
                width: parent ? parent.width : 0
                title: modelData.name
                checked: modelData.selected
                horizontalPadding: 16
                verticalPadding: modelData.missing ? 2 : 8
                backgroundColor: modelData.missing
                                 ? Qt.rgba(Theme.colors.statusError.r, Theme.colors.statusError.g, Theme.colors.statusError.b, 0.4)
                                 : "transparent"
                changed: () => controller.toggle(row.modelData.id)
                // qmllint disable unqualified
                avatar: Component {
                    Row {
                        spacing: 6
                        InitialsAvatar { name: row.modelData.name; avatarRadius: 10 }
                        InfoTooltipButton {
                            objectName: "toolMissingWarning"
                            visible: row.modelData.missing
                            iconCode: 0xEA06
                            iconSize: 16
                            iconColor: Theme.colors.statusError
                            padding: 0
                            richText: menu.texts ? menu.texts.toolNotFoundWarning : ""
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}
