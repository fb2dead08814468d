import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Dorvo.UiKit.Base

// A labelled dropdown, 33 high; read-only (lock icon, muted) when it has no change callback.
ColumnLayout {
    id: root
    /// The label.
    property string label
    /// Items: [{value, text, enabled}].
    property var items: []
    /// The current value.
    property var value
    /// Called with the chosen value; none makes the field read-only.
    property var changed: null
    /// Menu text for a value-less field.
    property string placeholder: ""
    readonly property bool readOnly: changed === null
    readonly property int currentIndex: items.findIndex(i => i.value === value)

    spacing: 6
    AppText { visible: root.label !== ""; text: root.label; textStyle: Theme.text.label12 }
    ComboBox {
        id: combo
        Layout.fillWidth: true
        Layout.preferredHeight: 33
        enabled: !root.readOnly
        model: root.items
        textRole: "text"
        valueRole: "value"
        currentIndex: root.currentIndex
        // The field's value decides what shows: new options (the texts of another language) reset
        // the box's own index, while the value stays.
        displayText: root.currentIndex >= 0 ? root.items[root.currentIndex].text : root.placeholder
        onModelChanged: combo.currentIndex = Qt.binding(() => root.currentIndex)
        onActivated: index => { if (root.changed) root.changed(root.items[index].value) }
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: 500
        leftPadding: 12
        rightPadding: 36
        contentItem: AppText {
            text: combo.displayText
            textStyle: Theme.text.body14Medium
            color: root.readOnly ? Theme.colors.textSecondary : Theme.colors.textPrimary
            verticalAlignment: Text.AlignVCenter
        }
        indicator: Icon {
            x: combo.width - width - 12
            anchors.verticalCenter: parent.verticalCenter
            code: root.readOnly ? 0xEAE2 : 0xEA5F
            size: 16
            color: root.readOnly ? Theme.colors.textSecondary : Theme.colors.textPrimary
        }
        background: Rectangle {
            radius: 8
            color: root.readOnly ? Theme.colors.surfaceSubtle : Theme.colors.inputFill
        }
        delegate: ItemDelegate {
            id: option
            required property var modelData
            required property int index
            width: ListView.view ? ListView.view.width : 0
            enabled: modelData.enabled ?? true
            contentItem: AppText { text: option.modelData.text; textStyle: Theme.text.body14Medium }
            background: Rectangle { color: option.hovered ? Theme.colors.surfaceMuted : "transparent" }
        }
        popup: Popup {
            y: combo.height + 2
            width: combo.width
            padding: 4
            implicitHeight: Math.min(contentItem.implicitHeight + 8, 400)
            contentItem: ListView {
                clip: true
                implicitHeight: contentHeight
                model: combo.popup.visible ? combo.delegateModel : null
            }
            background: Rectangle {
                radius: 8
                color: Theme.dark ? Theme.colors.surfaceSubtle : Theme.colors.surface
                border.color: Theme.colors.outline
            }
        }
    }
}
