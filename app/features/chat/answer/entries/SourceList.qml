import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit

// The sources of an answer, each followed by a divider.
ColumnLayout {
    id: root

    /// The sources' view models, in order.
    property var views: []
    /// Runs the sources' actions.
    required property SourceActionRunner actions

    spacing: 12

    // A delegate is a component: 6.4's qmllint reports this file's ids used inside it.
    // qmllint disable unqualified
    Repeater {
        model: root.views
        ColumnLayout {
            id: item
            required property var modelData
            Layout.fillWidth: true
            spacing: 12
            SourceEntry {
                Layout.fillWidth: true
                view: item.modelData
                actions: root.actions
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Theme.colors.outline
            }
        }
    }
    // qmllint enable unqualified
}
