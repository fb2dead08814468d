import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit

// One source of a list: its number chip and action button, then its title and details.
ColumnLayout {
    id: root

    /// The source's view model (see ChatSourceViewModel's map).
    required property var view
    /// Runs the source's action and opens links.
    required property SourceActionRunner actions

    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        CitationChip {
            citationIndex: root.view.citationIndex
            iconCode: root.view.referenceIcon
        }
        Item { Layout.fillWidth: true }
        ActionIconButton {
            objectName: "sourceActionButton"
            visible: root.view.actionKind !== ""
            iconCode: root.view.actionIcon
            iconSize: 20
            iconColor: Theme.colors.textSecondary
            tooltip: root.view.actionLabel
            // A sheet that lists the sources closes first, so the file or page opens in front.
            pressAction: () => {
                Modals.popRootNavigator()
                root.actions.run(root.view)
            }
        }
    }
    AppText {
        Layout.fillWidth: true
        text: root.view.title
        textStyle: Theme.text.body14Medium
        wrapMode: Text.Wrap
        maximumLineCount: 4
    }
    SourceDetail {
        Layout.fillWidth: true
        view: root.view
        openLink: url => root.actions.openWebsite(url)
    }
}
