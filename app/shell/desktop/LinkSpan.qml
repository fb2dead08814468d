import QtQuick
import Dorvo.UiKit
import Dorvo.Shell.Desktop

// One link in a row of links in running text: a tap opens the URL in its default way, without a
// toast whatever the platform answers.
AppText {
    id: link

    /// The link target.
    property string url

    textStyle: Theme.text.caption12Medium
    color: Theme.colors.textSecondary
    elide: Text.ElideNone

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: Desktop.openLink(link.url)
    }
}
