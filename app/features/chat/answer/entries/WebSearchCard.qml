import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell

// One web search of an answer: it spins while searching, then shows its outcome and the number
// of websites found, and opens to list them.
Rectangle {
    id: root

    /// The search (see webSearchCard): finished, failed, isFetch, requestText, results.
    required property var card
    /// The texts of the current language.
    required property AppTexts texts
    /// Opens a result's address.
    property var openLink: null
    /// Whether the details show; only a finished search opens.
    property bool expanded: false
    /// The mobile breakpoint: the result count as a bare number.
    property bool mobile: Theme.isMobile(Window.window ? Window.window.width : 0)

    readonly property bool finished: card.finished
    readonly property bool failed: card.failed
    readonly property int resultCount: card.results.length
    readonly property string statusText: !finished ? texts.webSearchRunning
                                        : failed ? texts.webSearchFailed : texts.webSearchDone
    readonly property string requestLine: card.requestText === "" ? ""
                                         : (card.isFetch ? texts.webSearchKindFetch : texts.webSearchKindSearch)
                                           + ": " + card.requestText
    readonly property string countText: root.countLabel(resultCount, mobile, texts.localeName)

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Theme.colors.surfaceSubtle
    border.width: expanded ? 1 : 0
    border.color: Theme.colors.outline
    clip: true
    Behavior on implicitHeight { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

    /// The result count: the number on mobile, otherwise "No results", "1 result", "n results".
    function countLabel(n, bareNumber, language) {
        if (bareNumber)
            return String(n)
        return n === 0 ? root.texts.webResultsNone : n === 1 ? root.texts.webResultsOne : root.texts.webResultsMany(String(n))
    }

    ColumnLayout {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        Item {
            objectName: "header"
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight
            RowLayout {
                id: header
                width: parent.width
                spacing: 8
                ActivityStatusSign {
                    Layout.alignment: Qt.AlignTop
                    finished: root.finished
                    failed: root.failed
                    runningColor: Theme.colors.statusWarning
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    AppText {
                        objectName: "statusText"
                        Layout.fillWidth: true
                        text: root.statusText
                        textStyle: Theme.text.body14Medium
                        color: root.failed ? Theme.colors.statusError : Theme.colors.textPrimary
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                    }
                    AppText {
                        objectName: "requestText"
                        Layout.fillWidth: true
                        visible: root.requestLine !== ""
                        text: root.requestLine
                        textStyle: Theme.text.caption12
                        color: Theme.colors.textSecondary
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                    }
                }
                AppText {
                    objectName: "resultCount"
                    visible: root.finished
                    text: root.countText
                    textStyle: Theme.text.caption12
                    color: Theme.colors.textSecondary
                }
                Icon {
                    visible: root.finished
                    code: 0xEA5F
                    size: 20
                    color: Theme.colors.textSecondary
                    rotation: root.expanded ? 180 : 0
                    Behavior on rotation { NumberAnimation { duration: 250 } }
                }
            }
            MouseArea {
                objectName: "headerArea"
                anchors.fill: parent
                enabled: root.finished
                cursorShape: root.finished ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: root.expanded = !root.expanded
            }
        }

        ActivityNotice {
            objectName: "failedNotice"
            Layout.fillWidth: true
            visible: root.expanded && root.finished && root.failed
            message: root.texts.webSearchNotCompleted
        }
        Rectangle {
            objectName: "resultsBox"
            Layout.fillWidth: true
            visible: root.expanded && root.finished && !root.failed && root.resultCount > 0
            implicitHeight: Math.min(240, results.contentHeight + 2)
            radius: 8
            color: Theme.colors.surface
            border.width: 1
            border.color: Theme.colors.outline
            ListView {
                id: results
                anchors { fill: parent; margins: 1 }
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: root.card.results
                T.ScrollBar.vertical: KitScrollBar {}
                // A delegate is a component: 6.4's qmllint reports this file's ids used inside it.
                // qmllint disable unqualified
                delegate: Column {
                    id: resultItem
                    required property var modelData
                    required property int index
                    width: results.width
                    Rectangle {
                        visible: resultItem.index > 0
                        width: parent.width
                        height: 1
                        color: Theme.colors.outline
                    }
                    WebSearchResultRow {
                        width: parent.width
                        site: resultItem.modelData
                        openLink: root.openLink
                    }
                }
                // qmllint enable unqualified
            }
        }
        ActivityNotice {
            objectName: "noWebsitesNotice"
            Layout.fillWidth: true
            visible: root.expanded && root.finished && !root.failed && root.resultCount === 0
            errorStyle: false
            iconCode: 0xF19C
            message: root.texts.webSearchNoWebsites
        }
    }
}
