import QtQuick
import Dorvo.UiKit.Base

// Shows the loading, error or data state of an asynchronous value: a spinner, the LoadErrorView
// with its retry, or the content.
Item {
    id: root
    /// True while the value loads (and has no data yet).
    property bool loading: false
    /// The error, or undefined/null when there is none.
    property var error: null
    /// Reloads; may return a promise.
    property var retryAction: null
    /// Show the error's message at once.
    property bool showText: false
    /// Replaces the computed error message.
    property string message: ""
    /// Whether the device is online.
    property bool online: true
    /// The content shown with data.
    property Component content: null

    implicitHeight: loader.item ? loader.item.implicitHeight : 48

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.error ? errorView : root.loading ? spinner : root.content
    }
    Component { id: spinner; Item { implicitHeight: 48; Spinner { anchors.centerIn: parent; width: 24; height: 24 } } }
    // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
    // inside it, though the component is only built in this file's context. (6.5 accepts them
    // under `pragma ComponentBehavior: Bound`; 6.4 knows the pragma, but its Loader then refuses
    // to build such a component.)
    // qmllint disable unqualified
    Component {
        id: errorView
        LoadErrorView {
            error: root.error
            retryAction: root.retryAction
            showMessageImmediately: root.showText
            message: root.message
            online: root.online
        }
    }
    // qmllint enable unqualified
}
