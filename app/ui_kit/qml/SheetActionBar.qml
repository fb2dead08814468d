import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit.Base

// The sticky bar of a sheet page's buttons, with a fading strip above it while the page's body
// can scroll. On mobile the buttons share the row, or stack at full width when asked.
Rectangle {
    id: bar
    /// The buttons, in order.
    property list<Item> actions
    /// Stack the buttons vertically on mobile.
    property bool stackOnMobile: false
    /// Whether the page's body is taller than its viewport.
    property bool contentOverflows: false
    /// Colour of the fading strip.
    property color fadeColor: Theme.colors.surfaceSubtle
    readonly property bool mobile: Theme.isMobile(Window.width)
    readonly property bool stacked: mobile && stackOnMobile

    /// Radius of the bottom corners (the dialog's rounded corners).
    property real bottomRadius: 0

    implicitHeight: stacked ? column.implicitHeight + 32 : 72
    color: "transparent"

    Rectangle {
        anchors.fill: parent
        radius: bar.bottomRadius
        color: Theme.colors.surface
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: parent.height / 2
        color: Theme.colors.surface
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 1
        color: Theme.colors.outline
    }
    Rectangle {
        objectName: "sheetFadeStrip"
        anchors { left: parent.left; right: parent.right; bottom: parent.top }
        height: 14
        opacity: bar.contentOverflows ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.Linear } }
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(bar.fadeColor.r, bar.fadeColor.g, bar.fadeColor.b, 0) }
            GradientStop { position: 1; color: bar.fadeColor }
        }
    }
    RowLayout {
        id: row
        visible: !bar.stacked
        anchors { fill: parent; leftMargin: 20; rightMargin: 20 }
        spacing: 12
        Item { Layout.fillWidth: true; visible: !bar.mobile }
        Repeater {
            model: bar.stacked ? [] : bar.actions
            delegate: slot
        }
    }
    ColumnLayout {
        id: column
        visible: bar.stacked
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 20; rightMargin: 20 }
        spacing: 12
        Repeater {
            model: bar.stacked ? bar.actions : []
            delegate: slot
        }
    }

    // Holds one button: natural width on wide windows, an equal share (or full width) on mobile.
    // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
    // inside it, though the component is only built in this file's context. (6.5 accepts them
    // under `pragma ComponentBehavior: Bound`; 6.4 knows the pragma, but its Loader then refuses
    // to build such a component.)
    // qmllint disable unqualified
    Component {
        id: slot
        Item {
            required property Item modelData
            Layout.fillWidth: bar.mobile
            Layout.preferredWidth: bar.mobile ? 1 : modelData.implicitWidth
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: modelData.implicitWidth
            implicitHeight: modelData.implicitHeight
            Component.onCompleted: {
                modelData.parent = this
                modelData.anchors.fill = this
            }
        }
    }
    // qmllint enable unqualified
}
