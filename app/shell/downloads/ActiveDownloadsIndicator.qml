import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell.Downloads

// The panel of running downloads: a header that folds the rows in and out.
Item {
    id: downloadsIndicator
    /// The running downloads: objects with taskId, fileName and, optionally, progress (negative:
    /// unknown); without it a row follows the download's progress provider.
    property var downloads: []
    /// Gives the title for more than one download, from their number.
    property var manyTitle: function (count) { return count + " active downloads" }
    /// Whether the rows show.
    property bool isExpanded: false
    /// The window's width decides the corners.
    property real windowWidth: Window.window ? Window.window.width : width
    readonly property bool narrow: Theme.isTabletOrSmaller(windowWidth)
    readonly property int count: downloads ? downloads.length : 0
    readonly property string title: count === 1 ? downloads[0].fileName : manyTitle(count)

    /// The user cancelled a download.
    signal cancelRequested(string taskId)

    implicitWidth: count > 0 ? 320 : 0
    implicitHeight: count > 0 ? panel.height : 0
    visible: count > 0

    Rectangle {
        id: panel
        width: parent.width
        height: header.height + body.height
        radius: 16
        color: Theme.colors.surface
        border.width: 1
        border.color: Theme.colors.outline
        clip: true

        // Square bottom corners on narrow windows, where the panel sits on the window's edge.
        Rectangle {
            visible: downloadsIndicator.narrow
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 16
            color: panel.color
            border.width: 0
        }

        Item {
            id: header
            objectName: "downloadsHeader"
            width: parent.width
            height: headerRow.implicitHeight + 24

            RowLayout {
                id: headerRow
                anchors { fill: parent; margins: 12 }
                spacing: 8
                Icon {
                    code: downloadsIndicator.isExpanded ? 0xEA5F : 0xEA62
                    size: 16
                    color: Theme.colors.iconMuted
                }
                Rectangle {
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    radius: 6
                    color: Theme.colors.primaryTint
                    Icon { anchors.centerIn: parent; code: 0xEA96; size: 16; color: Theme.colors.primary }
                }
                AppText {
                    objectName: "downloadsTitle"
                    Layout.fillWidth: true
                    text: downloadsIndicator.title
                    textStyle: Theme.text.body14Medium
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                Spinner { Layout.preferredWidth: 16; Layout.preferredHeight: 16; strokeWidth: 2; color: Theme.colors.primary }
            }
            TapHandler { onTapped: downloadsIndicator.isExpanded = !downloadsIndicator.isExpanded }
        }

        Item {
            id: body
            anchors.top: header.bottom
            width: parent.width
            height: downloadsIndicator.isExpanded ? rows.implicitHeight + 12 : 0
            clip: true
            Behavior on height { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

            ColumnLayout {
                id: rows
                anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 12; rightMargin: 12 }
                spacing: 8
                Repeater {
                    model: downloadsIndicator.isExpanded ? downloadsIndicator.downloads : []
                    // A delegate with required properties sees no outer ids: its signal is forwarded here.
                    onItemAdded: function (index, item) { item.cancelClicked.connect(downloadsIndicator.cancelRequested) }
                    RowLayout {
                        id: row
                        required property var modelData
                        objectName: "downloadRow"
                        signal cancelClicked(string taskId)
                        readonly property real progress: row.modelData.progress !== undefined ? row.modelData.progress
                            : progressHandle.notifier ? progressHandle.notifier.progress : -1
                        DownloadProgressHandle { id: progressHandle; key: row.modelData.taskId }
                        Layout.fillWidth: true
                        spacing: 8
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            AppText {
                                Layout.fillWidth: true
                                text: row.modelData.fileName
                                textStyle: Theme.text.caption12Medium
                                elide: Text.ElideMiddle
                            }
                            KitProgressBar {
                                Layout.fillWidth: true
                                from: 0
                                to: 1
                                value: Math.max(0, row.progress)
                                indeterminate: row.progress < 0
                            }
                        }
                        ActionIconButton {
                            objectName: "cancelDownload"
                            iconCode: 0xEB55
                            iconSize: 16
                            onClicked: row.cancelClicked(row.modelData.taskId)
                        }
                    }
                }
            }
        }
    }
}
