import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Dorvo.Forms
import Dorvo.UiKit.Base

// A labelled text input bound to a form control; its validation message shows once the control
// is touched (leaving the field, or submitting the form).
ColumnLayout {
    id: root
    /// The control.
    property FormControl control
    /// Hint text.
    property string hint
    /// Label above the input; none when empty.
    property string label
    /// Grows up to `maxLines` lines.
    property bool multiline: false
    /// Maximum number of lines of a multi-line field.
    property int maxLines: 5
    /// Not editable; a lock icon at the end.
    property bool readOnly: false
    /// Takes the focus when shown.
    property bool autofocus: false
    /// Error key → message; when given, replaces the default messages.
    property var messages: undefined
    /// Called with the value when the keyboard submits (single-line).
    property var submitted: null
    /// The input item.
    readonly property Item input: multiline ? areaLoader.item : field
    readonly property var effectiveMessages: messages !== undefined ? messages : {
        "required": KitTexts.texts.validationRequired,
        "maxLength": KitTexts.texts.validationMaxLength,
        "email": KitTexts.texts.validationEmail
    }
    readonly property string errorText: {
        if (!control)
            return ""
        control.touched; control.errorKeys; ValidationMessages.appMessages
        return ValidationMessages.errorText(control, effectiveMessages)
    }
    readonly property color textColor: readOnly ? Theme.colors.textSecondary : Theme.colors.textPrimary

    spacing: 0

    AppText {
        visible: root.label !== ""
        Layout.bottomMargin: 6
        text: root.label
        textStyle: Theme.text.label12
        color: root.textColor
    }
    TextField {
        id: field
        visible: !root.multiline
        Layout.fillWidth: true
        text: root.control && root.control.value !== undefined && root.control.value !== null ? String(root.control.value) : ""
        placeholderText: root.hint
        placeholderTextColor: Theme.colors.iconMuted
        readOnly: root.readOnly
        activeFocusOnPress: !root.readOnly
        focus: root.autofocus && !root.readOnly && !root.multiline
        color: root.textColor
        selectionColor: Theme.lerpColor("transparent", Theme.colors.textPrimary, 100 / 255)
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: 500
        padding: 12
        rightPadding: root.readOnly ? 36 : 12
        onTextEdited: if (root.control) root.control.value = text
        onActiveFocusChanged: if (!activeFocus && root.control) root.control.markAsTouched()
        onAccepted: if (root.submitted) root.submitted(root.control ? (root.control.value ?? "") : text)
        background: Rectangle {
            radius: 8
            color: root.readOnly ? Theme.colors.surfaceSubtle : Theme.colors.inputFill
            border.width: root.errorText !== "" ? 1 : 0
            border.color: Theme.colors.statusError
        }
        Icon {
            visible: root.readOnly
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            code: 0xEAE2
            size: 16
            color: Theme.colors.textSecondary
        }
    }
    Loader {
        id: areaLoader
        active: root.multiline
        visible: active
        Layout.fillWidth: true
        Layout.preferredHeight: item ? Math.min(item.implicitHeight, 17 * root.maxLines + 24) : 0
        // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
        // inside it, though the component is only built in this file's context. (6.5 accepts them
        // under `pragma ComponentBehavior: Bound`; 6.4 knows the pragma, but its Loader then refuses
        // to build such a component.)
        // qmllint disable unqualified
        sourceComponent: TextArea {
            text: field.text
            placeholderText: root.hint
            placeholderTextColor: Theme.colors.iconMuted
            readOnly: root.readOnly
            focus: root.autofocus && !root.readOnly
            wrapMode: TextEdit.Wrap
            clip: true
            color: root.textColor
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: 500
            padding: 12
            onTextChanged: if (activeFocus && root.control) root.control.value = text
            onActiveFocusChanged: if (!activeFocus && root.control) root.control.markAsTouched()
            background: Rectangle {
                radius: 8
                color: root.readOnly ? Theme.colors.surfaceSubtle : Theme.colors.inputFill
                border.width: root.errorText !== "" ? 1 : 0
                border.color: Theme.colors.statusError
            }
        }
        // qmllint enable unqualified
    }
    AppText {
        objectName: "fieldError"
        visible: root.errorText !== ""
        Layout.topMargin: 4
        Layout.fillWidth: true
        text: root.errorText
        textStyle: ({ size: 12, weight: 500, lineHeight: 15 })
        color: Theme.colors.statusError
        wrapMode: Text.Wrap
    }
}
