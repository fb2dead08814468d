import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit

// One setting with its action: the title over the body and an outlined button. Up to the tablet
// width the button goes below the texts at full width; wider, it stands to their right.
GridLayout {
    id: tile
    /// Title above the body.
    property string title
    /// The body as text (used when no `body` component is given).
    property string bodyText
    /// A view in place of the body text.
    property Component body: null
    /// Label of the action button.
    property string actionLabel
    /// The action; may return a task or a promise.
    property var action: null
    /// Whether the action button is shown.
    property bool showAction: true
    /// Whether the action button is disabled.
    property bool actionDisabled: false
    /// The width the layout rule looks at (the window's by default).
    property real windowWidth: Window.width
    readonly property bool narrow: Theme.isTabletOrSmaller(windowWidth)
    /// The action button (for tests and key navigation).
    readonly property alias actionButton: button

    columns: narrow ? 1 : 2
    rowSpacing: 12
    columnSpacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        spacing: 6
        AppText {
            Layout.fillWidth: true
            text: tile.title
            textStyle: Theme.text.label12
            color: Theme.colors.textPrimary
        }
        Item {
            objectName: "tileBody"
            Layout.fillWidth: true
            implicitHeight: tile.body ? bodyLoader.implicitHeight : bodyLabel.implicitHeight
            clip: true
            AppText {
                id: bodyLabel
                objectName: "tileBodyText"
                visible: !tile.body
                width: parent.width
                text: tile.bodyText
                textStyle: Theme.text.caption12Medium
                color: Theme.colors.textSecondary
            }
            Loader {
                id: bodyLoader
                width: parent.width
                active: tile.body !== null
                sourceComponent: tile.body
            }
        }
    }
    AsyncButton {
        id: button
        objectName: "tileAction"
        visible: tile.showAction
        Layout.fillWidth: tile.narrow
        Layout.alignment: Qt.AlignVCenter
        type: "outlined"
        text: tile.actionLabel
        disabled: tile.actionDisabled
        manualBusy: true
        pressAction: tile.action
    }
}
