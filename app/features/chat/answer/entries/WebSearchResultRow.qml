import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.HttpImages

// One website a web search found: favicon, title (or host), host and the open-link icon; a tap
// opens the website.
Item {
    id: root

    /// The website: title, url, faviconUrl, host.
    required property var site
    /// Opens the website's address.
    property var openLink: null

    implicitHeight: row.implicitHeight + 16

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 12; rightMargin: 12 }
        spacing: 8
        Item {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            Image {
                id: favicon
                anchors.fill: parent
                visible: status === Image.Ready
                source: root.site.faviconUrl !== "" ? HttpImages.source(root.site.faviconUrl) : ""
                sourceSize: Qt.size(20, 20)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
            Icon {
                objectName: "faviconPlaceholder"
                anchors.fill: parent
                visible: favicon.status !== Image.Ready
                code: 0xEB54
                size: 20
                color: Theme.colors.textSecondary
            }
        }
        AppText {
            objectName: "resultTitle"
            Layout.fillWidth: true
            text: root.site.title !== "" ? root.site.title : root.site.host
            textStyle: Theme.text.body14
            wrapMode: Text.Wrap
            maximumLineCount: 2
        }
        AppText {
            objectName: "resultHost"
            Layout.maximumWidth: root.width * 0.35
            horizontalAlignment: Text.AlignRight
            text: root.site.host
            textStyle: Theme.text.caption12
            color: Theme.colors.textSecondary
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
        }
        Icon { code: 0xEA99; size: 16; color: Theme.colors.textSecondary }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: if (root.openLink) root.openLink(root.site.url)
    }
}
