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
    currentIndex: bar.controller ? bar.controller.currentIndex : 0
    onCurrentIndexChanged: {
        if (bar.controller && bar.currentIndex >= 0 && bar.controller.currentIndex !== bar.currentIndex)
            bar.controller.currentIndex = bar.currentIndex
    }
    background: Item {
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.colors.outline }
    }

    Repeater {
        model: bar.labels
        // The bar marks its current tab only when the index changes: a tab that arrives after the
        // index was set is marked here.
        onItemAdded: (index, item) => {
            if (index === bar.currentIndex)
                item.checked = true
        }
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
