import QtQuick
import QtQuick.Layouts
import Dorvo.Forms
import Dorvo.UiKit.Base

// A labelled dropdown bound to a form control, with its "required" message once touched.
ColumnLayout {
    id: root
    /// The control.
    property FormControl control
    /// The label.
    property string label
    /// Items: [{value, text}].
    property var items: []
    /// Called after a selection with the value.
    property var changed: null
    readonly property string errorText: {
        if (!control)
            return ""
        control.touched; control.errorKeys; ValidationMessages.appMessages
        return ValidationMessages.errorText(control, { required: KitTexts.texts.validationRequired })
    }

    spacing: 0
    SelectField {
        Layout.fillWidth: true
        label: root.label
        items: root.items
        value: root.control ? root.control.value : undefined
        changed: value => {
            root.control.value = value
            root.control.markAsTouched()
            if (root.changed)
                root.changed(value)
        }
    }
    AppText {
        visible: root.errorText !== ""
        Layout.topMargin: 4
        text: root.errorText
        textStyle: ({ size: 12, weight: 500, lineHeight: 15 })
        color: Theme.colors.statusError
    }
}
