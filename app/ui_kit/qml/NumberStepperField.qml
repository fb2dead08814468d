import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Dorvo.UiKit.Base

// A labelled digits-only field with minus and plus buttons; values are clamped to min…max and
// the text follows the value except while the user types.
ColumnLayout {
    id: root
    /// The label.
    property string label
    /// The current value (owned by the caller).
    property int value: 1
    /// Called with a new value.
    property var changed: null
    /// Smallest value.
    property int minimum: 1
    /// Largest value.
    property int maximum: 1000
    /// The text input.
    readonly property alias input: field

    function syncText() {
        if (!field.activeFocus)
            field.text = String(value)
    }
    function send(v) {
        if (changed)
            changed(v)
    }
    onValueChanged: syncText()
    Component.onCompleted: syncText()

    spacing: 8
    AppText { visible: root.label !== ""; text: root.label; textStyle: Theme.text.label12 }
    TextField {
        id: field
        Layout.fillWidth: true
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        color: Theme.colors.textPrimary
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: 500
        leftPadding: 12
        rightPadding: 12 + 66
        // The theme's input padding, so the stepper stands as tall as the text fields of a form.
        topPadding: 12
        bottomPadding: 12
        onTextEdited: {
            const v = KitUtils.stepperValue(text, root.value, root.minimum, root.maximum)
            if (v !== undefined)
                root.send(v)
        }
        onActiveFocusChanged: if (!activeFocus) { text = String(root.value); deselect() }
        background: Rectangle { radius: 8; color: Theme.colors.inputFill }

        Row {
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            height: 32
            Rectangle { width: 1; height: parent.height; color: Theme.colors.surface }
            StepButton { objectName: "stepperMinus"; code: 0xEAF2; enabled: root.value > root.minimum; onStep: { field.focus = false; root.send(root.value - 1) } }
            Rectangle { width: 1; height: parent.height; color: Theme.colors.surface }
            StepButton { objectName: "stepperPlus"; code: 0xEB0B; enabled: root.value < root.maximum; onStep: { field.focus = false; root.send(root.value + 1) } }
        }
    }

    component StepButton: Item {
        id: button
        property int code
        signal step()
        width: 32
        height: 32
        Icon {
            anchors.centerIn: parent
            code: button.code
            size: 20
            color: button.enabled ? Theme.colors.textPrimary : Theme.colors.textSecondary
        }
        MouseArea {
            anchors.fill: parent
            enabled: button.enabled
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                button.step()
            }
        }
    }
}
