import QtQuick
import QtQuick.Controls.Basic
import Dorvo.UiKit

// The tabs of a settings page, aligned to the start and scrolling when they do not fit, bound to
// the page's tab controller.
TabBar {
    id: bar
    /// The page's tab controller.
    property TabController controller: null
    /// The tab labels.
    property var labels: []

    objectName: "settingsTabBar"
    implicitHeight: 40
    // Read again once the tabs exist: an index set while there were none marks no tab.
    currentIndex: bar.count > 0 && bar.controller ? bar.controller.currentIndex : -1
    onCurrentIndexChanged: {
        if (bar.controller && bar.currentIndex >= 0 && bar.controller.currentIndex !== bar.currentIndex)
            bar.controller.currentIndex = bar.currentIndex
    }
    background: Item {
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.colors.outline }
    }

    Repeater {
        model: bar.labels
        TabButton {
            id: tab
            required property string modelData
            required property int index
            objectName: "settingsTab_" + tab.index
            width: implicitWidth
            leftPadding: 12
            rightPadding: 12
            contentItem: AppText {
                text: tab.modelData
                textStyle: Theme.text.body14Medium
                color: tab.checked ? Theme.colors.textPrimary : Theme.colors.textSecondary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Item {
                Rectangle {
                    anchors.bottom: parent.bottom
                    x: tab.leftPadding
                    width: tab.contentItem.implicitWidth
                    height: 2
                    visible: tab.checked
                    color: Theme.colors.textPrimary
                }
            }
        }
    }
}
