import QtQuick
import QtQuick.Controls.Basic
import Dorvo.UiKit

// Shows the loading, error or data state of an asynchronous value: a spinner, the LoadErrorView
// with its retry, or the content.
Item {
    id: root
    /// True while the value loads (and has no data yet).
    property bool loading: false
    /// The error, or undefined/null when there is none.
    property var error: null
    /// Reloads; may return a promise.
    property var onRetry: null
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
    Component {
        id: errorView
        LoadErrorView {
            error: root.error
            onRetry: root.onRetry
            showMessageImmediately: root.showText
            message: root.message
            online: root.online
        }
    }
}
