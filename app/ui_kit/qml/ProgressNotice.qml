import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit.Base

// A spinner with a message that is replaced by a second message 5 seconds after it shows.
Rectangle {
    id: root
    /// The first message.
    property string message
    /// The message after the delay.
    property string secondMessage
    /// Delay before the second message, ms.
    property int delay: 5000
    /// Whether the second message shows.
    property bool showSecond: false

    implicitHeight: row.implicitHeight + 24
    radius: 8
    color: Theme.withOpacity(Theme.colors.primary, 0.10)
    border.width: 1
    border.color: Theme.withOpacity(Theme.colors.primary, 0.30)

    Timer { id: timer; interval: root.delay; running: true; onTriggered: root.showSecond = true }
    onSecondMessageChanged: { showSecond = false; timer.restart() }
    onDelayChanged: { showSecond = false; timer.restart() }

    RowLayout {
        id: row
        anchors { fill: parent; margins: 12 }
        spacing: 8
        Spinner { Layout.preferredWidth: 16; Layout.preferredHeight: 16; strokeWidth: 2; color: Theme.colors.primary }
        Item {
            Layout.fillWidth: true
            // The shown message alone decides the height, so the spinner stays level with it.
            implicitHeight: root.showSecond ? second.implicitHeight : first.implicitHeight
            AppText {
                id: first
                width: parent.width
                text: root.message
                textStyle: Theme.text.caption12
                color: Theme.colors.primary
                wrapMode: Text.Wrap
                opacity: root.showSecond ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1, 1] } }
            }
            AppText {
                id: second
                width: parent.width
                text: root.secondMessage
                textStyle: Theme.text.caption12
                color: Theme.colors.primary
                wrapMode: Text.Wrap
                opacity: root.showSecond ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 500; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.55, 0.055, 0.675, 0.19, 1, 1] } }
            }
        }
    }
}
