import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Answer.Entries

// The thread's sources side panel, right of the chat column: 276 px wide while an answer's
// sources are open, nothing otherwise.
Item {
    id: root

    /// The thread whose open sources the panel shows.
    property string threadId: ""
    /// The texts of the current language.
    property AppTexts texts: null
    /// True while the panel shows sources.
    readonly property bool isOpen: openSources.isOpen && root.texts !== null

    implicitWidth: isOpen ? 276 : 0
    visible: isOpen

    ThreadOpenSources { id: openSources; threadId: root.threadId; texts: root.texts }
    SourceActionRunner { id: sourceActions; texts: root.texts; compact: false }

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.background
        Rectangle {
            width: 1
            height: parent.height
            color: Theme.colors.outline
        }
    }

    Flickable {
        id: scroller
        anchors { fill: parent; leftMargin: 1 }
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: KitScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: scroller.width - 32
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppText {
                    objectName: "panelTitle"
                    Layout.fillWidth: true
                    text: root.texts ? root.texts.sourcesTitle : ""
                    textStyle: Theme.text.heading16
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
                CitationChip {
                    objectName: "panelCount"
                    citationIndex: openSources.count
                }
                ActionIconButton {
                    objectName: "panelClose"
                    iconCode: 0xEB55
                    iconSize: 20
                    tooltip: root.texts ? root.texts.close : ""
                    pressAction: () => openSources.clear()
                }
            }
            SourceList {
                Layout.fillWidth: true
                views: openSources.views
                actions: sourceActions
            }
        }
    }
}
