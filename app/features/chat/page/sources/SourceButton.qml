import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Page.Sources

// The composer's source control: what the next answer draws on (all sources, the assistant's own
// knowledge, or the first selected source by name), tinted with a warning when that source is
// gone or not fully indexed. It opens the source menu above itself.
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
    /// The label shown.
    readonly property string label: sourceState.notifier ? sourceState.notifier.label : ""
    /// True while the button is tinted and shows its warning.
    readonly property bool warn: sourceState.notifier ? sourceState.notifier.warn : false
    /// True while the first source's name loads (the button is covered by a skeleton).
    readonly property bool loading: sourceState.notifier ? sourceState.notifier.loading : false
    /// The open source menu.
    readonly property AnchoredPopup menu: popup

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    SourceButtonHandle {
        id: sourceState
        threadId: root.threadId
        focusRoomId: root.focusRoomId
    }

    T.Button {
        id: button
        objectName: "sourceButton"
        anchors.fill: parent
        // Wide windows give the content a fixed height of 40.
        implicitHeight: Theme.isTabletOrSmaller(root.Window.width) ? implicitContentHeight + 8 : 40
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        leftPadding: 8
        rightPadding: 4
        topPadding: 4
        bottomPadding: 4
        hoverEnabled: true
        Accessible.name: root.label
        background: Rectangle {
            radius: 8
            color: root.warn
                   ? Qt.rgba(Theme.colors.statusError.r, Theme.colors.statusError.g, Theme.colors.statusError.b, 0.3)
                   : button.hovered ? Theme.colors.surfaceSubtle : "transparent"
        }
        contentItem: RowLayout {
            spacing: 0
            InfoTooltipButton {
                objectName: "sourceWarning"
                visible: root.warn
                Layout.rightMargin: 6
                padding: 0
                iconCode: 0xEA06
                iconSize: 18
                iconColor: Theme.colors.statusError
                richText: sourceState.notifier ? sourceState.notifier.warning : ""
            }
            AppText {
                id: sourceLabel
                objectName: "sourceLabel"
                Layout.fillWidth: true
                Layout.maximumWidth: 220
                // At most two lines: a longer name first gets a smaller font, down to 11 px, and
                // only then is it cut. The text shrinks only for a height it is given (a line count
                // would cut it at full size), so the height is capped at two lines.
                Layout.maximumHeight: 2 * sourceLabel.lineHeight
                verticalAlignment: Text.AlignVCenter
                text: root.label
                textStyle: Theme.text.body14Medium
                wrapMode: Text.Wrap
                fontSizeMode: Text.Fit
                minimumPixelSize: 11
            }
            Icon {
                objectName: "sourceChevron"
                code: 0xEA5F
                size: 24
                color: Theme.colors.textSecondary
            }
        }
        onClicked: popup.openAtButton()
    }

    Shimmer {
        anchors.fill: parent
        visible: root.loading
        running: visible
    }

    AnchoredPopup {
        id: popup
        objectName: "sourceMenuPopup"
        button: button
        compact: root.compact
        maxCardWidth: 480
        texts: root.texts
        // The menu (with the resource picker it opens) is compiled when it first opens, not with
        // the composer.
        // qmllint disable unqualified
        content: Component {
            Loader {
                source: Qt.resolvedUrl("SourceSelectionMenu.qml")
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
