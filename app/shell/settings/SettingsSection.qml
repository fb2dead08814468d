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
    // One place for either body: a layout of 6.4 that is not shown yet (a page built hidden)
    // misses a swap of two children's visibility and leaves both at the same spot.
    Loader {
        Layout.fillWidth: true
        sourceComponent: section.body !== null ? section.body : bodyTextComponent
    }
    // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
    // inside it, though the component is only built in this file's context.
    // qmllint disable unqualified
    Component {
        id: bodyTextComponent
        AppText {
            objectName: "sectionBodyText"
            text: section.bodyText
            textStyle: Theme.text.caption12Medium
            color: Theme.colors.textSecondary
            wrapMode: Text.Wrap
            elide: Text.ElideNone
        }
    }
    // qmllint enable unqualified
}
