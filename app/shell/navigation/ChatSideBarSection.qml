import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell.Navigation

// A section's side panel that folds away: expanding widens the empty panel first and shows its
// content once it is fully open; collapsing hides the content before the panel narrows.
Rectangle {
    id: section

    /// The section (a SidebarType value).
    property int type: SidebarType.Chat
    /// The title of the header row.
    property string title: ""
    /// The panel's content: its children, laid out below the header row.
    default property alias content: contentArea.data
    /// The width while expanded.
    property real expandedWidth: 220
    /// The tooltip of the collapse button.
    property string collapseTooltip: ""

    /// The section's expanded state.
    readonly property bool expanded: expandedHandle.notifier !== null && expandedHandle.notifier.expanded
    /// True while the content shows (set once an expansion has finished).
    property bool contentShown: false
    property bool ready: false

    implicitWidth: section.expanded ? section.expandedWidth : 0
    width: implicitWidth
    color: Theme.colors.surface
    clip: true

    Behavior on implicitWidth {
        enabled: section.ready
        NumberAnimation {
            duration: 250
            onRunningChanged: {
                if (!running && section.expanded)
                    section.contentShown = true
            }
        }
    }

    onExpandedChanged: {
        if (!section.expanded)
            section.contentShown = false
        else if (!section.ready)
            section.contentShown = true
    }

    SidePanelExpandedHandle {
        id: expandedHandle
        type: section.type
    }

    // The state the panel starts in shows at once; later changes animate.
    Timer {
        running: true
        interval: 0
        onTriggered: section.ready = true
    }

    /// Folds or unfolds the panel.
    function toggle() {
        if (expandedHandle.notifier)
            expandedHandle.notifier.toggle()
    }

    Rectangle {
        anchors { top: parent.top; bottom: parent.bottom; right: parent.right }
        width: 1
        color: Theme.colors.outline
        z: 1
    }

    ColumnLayout {
        objectName: "sideBarSectionBody"
        visible: section.expanded && section.contentShown
        width: section.expandedWidth - 1
        anchors { top: parent.top; bottom: parent.bottom; topMargin: 16; bottomMargin: 16 }
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 6
            spacing: 4
            AppText {
                Layout.fillWidth: true
                text: section.title
                textStyle: Theme.text.heading18
                maximumLineCount: 1
            }
            ActionIconButton {
                objectName: "collapseSidePanel"
                iconCode: 0xF004
                iconColor: Theme.colors.textSecondary
                tooltip: section.collapseTooltip
                onClicked: section.toggle()
            }
        }

        Item {
            id: contentArea
            objectName: "sideBarSectionContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
