import QtQuick
import Dorvo.UiKit

// What stands under a source's title: the places in a cited file, one selectable line each, or
// a website's address as a link.
Column {
    id: root

    /// The source's view model (see ChatSourceViewModel's map).
    required property var view
    /// Opens a website's address.
    property var openLink: null

    spacing: 6

    // A delegate is a component: 6.4's qmllint reports this file's ids used inside it.
    // qmllint disable unqualified
    Repeater {
        model: root.view && root.view.kind === "fileResource" ? root.view.detailLines : []
        TextEdit {
            required property string modelData
            width: root.width
            text: modelData
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.text.caption12.size
            font.weight: Theme.text.caption12.weight
            color: Theme.colors.textPrimary
        }
    }
    // qmllint enable unqualified
    AppText {
        id: link
        objectName: "sourceLink"
        /// The address as the source gives it; the shown text has break chances added.
        readonly property string address: visible ? root.view.detailLines[0] : ""
        visible: root.view !== null && root.view !== undefined && root.view.kind === "webSource"
        width: root.width
        // An address has no spaces: without these chances a narrow panel cuts it inside a word.
        // A zero-width space after each run of separators lets a line end there ("//" stays whole).
        text: address.replace(/([\/?&=#.\-_]+)/g, "$1\u200B")
        textStyle: Theme.text.caption12
        color: Theme.colors.primary
        font.underline: linkMouse.containsMouse
        wrapMode: Text.Wrap
        elide: Text.ElideNone
        MouseArea {
            id: linkMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: if (root.openLink) root.openLink(link.address)
        }
    }
}
