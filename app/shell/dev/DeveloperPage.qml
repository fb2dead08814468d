import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Dev
import Dorvo.Shell.Settings

// A few components and actions for trying them out by hand; only a direct navigation leads here.
Rectangle {
    id: page

    /// The texts of the current language.
    required property AppTexts texts

    /// Opens the sample sheet ("Show Modal").
    function openSampleSheet() {
        return Modals.showModalSheet(page, [sampleSheet])
    }

    color: Theme.colors.surface

    Component { id: sampleSheet; KitSampleSheet {} }
    DeveloperActions { id: actions }
    AppPreferences { id: preferences }

    QtObject {
        id: selectMenu
        property var entries: [filesEntry, foldersEntry]
        property MenuButtonItem filesEntry: MenuButtonItem { label: page.texts.selectFiles; tap: () => {} }
        property MenuButtonItem foldersEntry: MenuButtonItem { label: page.texts.selectFolders; tap: () => {} }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 20
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            spacing: 0

            Item { implicitHeight: 20 }
            AsyncButton { objectName: "textButton"; Layout.alignment: Qt.AlignHCenter; type: "text"; text: "Text"; pressAction: () => {} }
            AsyncButton { objectName: "showModal"; Layout.alignment: Qt.AlignHCenter; text: "Show Modal"; pressAction: () => page.openSampleSheet() }
            AsyncButton { objectName: "sendButton"; Layout.alignment: Qt.AlignHCenter; type: "outlined"; text: "Send"; pressAction: () => {} }
            Item {
                objectName: "appearanceBox"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 600
                implicitHeight: appearance.implicitHeight
                AppearanceField {
                    id: appearance
                    anchors.fill: parent
                    texts: page.texts
                    preferences: preferences
                }
            }
            Item { implicitHeight: 20 }
            LanguageField {
                Layout.alignment: Qt.AlignHCenter
                // The field is a layout that would otherwise take the whole row.
                Layout.fillWidth: false
                Layout.preferredWidth: 220
                texts: page.texts
                preferences: preferences
            }
            Item { implicitHeight: 20 }
            AsyncButton {
                objectName: "simulateCriticalError"
                Layout.alignment: Qt.AlignHCenter
                text: page.texts.devSimulateCriticalError
                pressAction: () => actions.simulateCriticalError()
            }
            Item { implicitHeight: 20 }
            AsyncButton {
                id: selectButton
                objectName: "selectFiles"
                Layout.alignment: Qt.AlignHCenter
                type: "outlined"
                text: page.texts.selectFiles
                pressAction: () => Modals.showActionMenu(selectButton, selectMenu.entries, KitUtils.viewBottomLeft(selectButton))
            }
        }
    }
}
