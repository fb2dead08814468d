import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Downloads
import Dorvo.Knowledge.Lookups

// The dialog a cited file opens in over the chat: a header with the file's name and a close
// button over the file's preview, on the surface colour with 8 px rounded corners; the running
// downloads show above it.
Rectangle {
    id: root

    /// The cited file's id.
    property string fileId: ""
    /// The file's name as the header shows it; empty while it is not known.
    property string fileName: details.notifier ? details.notifier.name : ""
    /// The texts of the current language.
    property AppTexts texts: null

    /// The close button was pressed.
    signal closeRequested()

    radius: 8
    color: Theme.colors.surface

    ResourceDetailsHandle {
        id: details
        resourceId: root.fileId
    }
    clip: true

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The header: the name centred between the close button and a gap as wide as an icon, so
        // the name stays in the middle.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: Theme.colors.surfaceMuted
            radius: root.radius
            RowLayout {
                anchors { fill: parent; leftMargin: 16; rightMargin: 16; topMargin: 8; bottomMargin: 8 }
                spacing: 0
                Item { Layout.preferredWidth: 24 + 12 }
                AppText {
                    objectName: "fileNameText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: root.fileName
                    textStyle: Theme.text.body14Strong
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
                Item { Layout.preferredWidth: 24 }
                ActionIconButton {
                    objectName: "closeButton"
                    iconCode: 0xEB55
                    tooltip: root.texts ? root.texts.close : ""
                    pressAction: () => root.closeRequested()
                }
            }
        }

        // The preview's place.
        Item {
            objectName: "previewArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    ActiveDownloads {
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
    }
}
