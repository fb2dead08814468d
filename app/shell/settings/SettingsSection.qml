import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit

// A titled block of the settings: the title over its body.
ColumnLayout {
    id: section
    /// Title above the body.
    property string title
    /// The body as text (used when no `body` component is given).
    property string bodyText
    /// A view in place of the body text.
    property Component body: null

    spacing: 6

    AppText {
        Layout.fillWidth: true
        text: section.title
        textStyle: Theme.text.label12
        color: Theme.colors.textPrimary
    }
    AppText {
        objectName: "sectionBodyText"
        visible: !section.body
        Layout.fillWidth: true
        text: section.bodyText
        textStyle: Theme.text.caption12Medium
        color: Theme.colors.textSecondary
        wrapMode: Text.Wrap
        elide: Text.ElideNone
    }
    Loader {
        Layout.fillWidth: true
        active: section.body !== null
        visible: active
        sourceComponent: section.body
    }
}
