import QtQuick
import Dorvo.UiKit.Base
import Dorvo.Shell.Settings

// One "Member of" list of the personal settings: a skeleton while it loads, the error text when
// it failed, the names joined by ", ", or the empty text.
SettingsSection {
    id: section
    /// The list's notifier (groups or spaces); null while none is held.
    property var notifier: null
    /// Shown for an empty list.
    property string emptyText
    /// Shown when the list failed.
    property string errorText
    readonly property bool failed: notifier !== null && notifier.hasError
    readonly property bool waiting: notifier === null || (!notifier.hasValue && !failed)

    body: waiting ? skeleton : null
    bodyText: {
        if (failed)
            return errorText
        if (waiting)
            return ""
        return notifier.names.length === 0 ? emptyText : notifier.names.join(", ")
    }

    Component {
        id: skeleton
        TextSkeleton { shapeText: "Loading teamspaces..." }
    }
}
