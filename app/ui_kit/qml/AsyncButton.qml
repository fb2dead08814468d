import QtQuick
import QtQuick.Templates as T
import Dorvo.UiKit.Base

// A button that runs asynchronous work: while the task or promise its action returns is pending it
// shows a spinner and does not react. The outcome arrives as a value (a UiResult), never as a
// rejection; a plain return value counts as done at once.
T.Button {
    id: root

    /// The action; may return a state operation's task or a promise that resolves.
    property var pressAction: null
    /// "filled", "outlined" or "text".
    property string type: "filled"
    /// The style object (see ButtonStyles); defaults by type.
    property var buttonStyle: type === "outlined" ? ButtonStyles.outlinedDialogButtonStyle()
                             : type === "text" ? ButtonStyles.textButtonStyle()
                             : ButtonStyles.filledDialogButtonStyle()
    /// The button does not react while true.
    property bool disabled: false
    /// Busy look forced by the owner (the form's submit state).
    property bool loading: false
    /// Call the action without the automatic busy state.
    property bool manualBusy: false
    /// Duration of the label/spinner switch.
    property int duration: 250
    /// Stretch to the width the layout gives.
    property bool fillWidth: false
    /// True while the action's outcome is pending.
    readonly property bool busy: runner.busy
    /// Spinner instead of the label.
    readonly property bool showsSpinner: loading || runner.busy
    /// Optional leading or trailing content (IconLabelButton).
    property Component labelContent: null

    readonly property color foregroundColor: enabled ? buttonStyle.foreground : buttonStyle.disabledForeground

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding)
    spacing: 6
    enabled: !disabled && !runner.busy
    hoverEnabled: true
    leftPadding: buttonStyle.horizontalPadding
    rightPadding: buttonStyle.horizontalPadding
    topPadding: buttonStyle.verticalPadding
    bottomPadding: buttonStyle.verticalPadding
    font.family: Theme.fontFamily
    font.pixelSize: buttonStyle.textStyle.size
    font.weight: buttonStyle.textStyle.weight

    /// Runs the action as a press does (ignored while it runs).
    function run() {
        if (!pressAction)
            return
        if (manualBusy)
            pressAction()
        else
            runner.run()
    }

    onClicked: run()

    // A child: when the button goes, the pending outcome finds nobody to report to.
    AsyncActionRunner {
        id: runner
        action: root.pressAction
    }

    contentItem: Item {
        implicitWidth: root.showsSpinner ? spinnerBox.width : labelBox.implicitWidth
        implicitHeight: Math.max(labelBox.implicitHeight, 16)
        clip: true
        Behavior on implicitWidth {
            NumberAnimation { duration: root.duration; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1, 1] }
        }
        Item {
            id: labelBox
            anchors.centerIn: parent
            implicitWidth: root.labelContent ? customLabel.implicitWidth : plainLabel.implicitWidth
            implicitHeight: root.labelContent ? customLabel.implicitHeight : plainLabel.implicitHeight
            width: Math.min(implicitWidth, parent.width)
            height: implicitHeight
            opacity: root.showsSpinner ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: root.duration } }
            AppText {
                id: plainLabel
                visible: !root.labelContent
                anchors.fill: parent
                text: root.text
                textStyle: root.buttonStyle.textStyle
                color: root.foregroundColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            Loader {
                id: customLabel
                anchors.fill: parent
                active: root.labelContent !== null
                sourceComponent: root.labelContent
            }
        }
        Item {
            id: spinnerBox
            anchors.centerIn: parent
            width: 26
            height: 26
            opacity: root.showsSpinner ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: root.duration } }
            Spinner {
                anchors.centerIn: parent
                width: 16
                height: 16
                color: root.foregroundColor
                running: root.showsSpinner
            }
        }
    }

    background: Rectangle {
        implicitHeight: 30
        radius: root.buttonStyle.radius
        color: root.enabled ? root.buttonStyle.background : root.buttonStyle.disabledBackground
        border.width: root.buttonStyle.borderWidth
        border.color: root.enabled ? root.buttonStyle.border : root.buttonStyle.disabledBorder
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: root.foregroundColor
            opacity: root.pressed || root.visualFocus ? 0.10 : root.hovered ? 0.08 : 0
        }
    }
}
