import QtQuick
import QtQuick.Controls.Basic
import Dorvo.UiKit.Base

// A button that runs asynchronous work: while the promise its action returns is pending it shows
// a spinner and does not react. A plain return value counts as done at once.
Button {
    id: root

    /// The action; may return a promise.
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
    /// True while the action's promise is pending.
    readonly property bool busy: internal.busy
    /// Spinner instead of the label.
    readonly property bool showsSpinner: loading || internal.busy
    /// Optional leading or trailing content (IconLabelButton).
    property Component labelContent: null

    readonly property color foregroundColor: enabled ? buttonStyle.foreground : buttonStyle.disabledForeground

    enabled: !disabled && !internal.busy
    hoverEnabled: true
    leftPadding: buttonStyle.horizontalPadding
    rightPadding: buttonStyle.horizontalPadding
    topPadding: buttonStyle.verticalPadding
    bottomPadding: buttonStyle.verticalPadding
    font.family: Theme.fontFamily
    font.pixelSize: buttonStyle.textStyle.size
    font.weight: buttonStyle.textStyle.weight

    /// Runs the action as a press does; returns its promise (or value).
    function run() {
        if (!pressAction)
            return undefined
        if (manualBusy)
            return pressAction()
        const result = pressAction()
        if (!result || typeof result.then !== "function")
            return result
        const alive = internal.alive
        internal.busy = true
        return result.then(value => {
            if (alive.value)
                internal.busy = false
            return value
        }, error => {
            if (alive.value)
                internal.busy = false
            throw error
        })
    }

    onClicked: {
        const result = run()
        if (result && typeof result.then === "function")
            result.then(() => {}, error => console.warn("Button action failed:", error))
    }

    QtObject {
        id: internal
        property bool busy: false
        // Shared with pending callbacks so a destroyed button is never touched.
        property var alive: ({ value: true })
    }
    Component.onDestruction: internal.alive.value = false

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
