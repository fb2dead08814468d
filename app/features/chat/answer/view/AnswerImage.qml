import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.HttpImages
import Dorvo.Chat.Answer.Copy

// A picture of an answer, fetched through the app's image provider (http, https and data URLs
// only): a progress box while it loads, a failure box when it cannot be had, and once shown,
// "Copy image" and "Download" buttons that fade in while the pointer is over it. A right click
// offers the same two actions as a menu.
Item {
    id: root

    /// The picture's URL as the answer gives it.
    required property string url
    /// The texts of the current language.
    property AppTexts texts: null
    /// True while the pointer is over the picture.
    readonly property bool hovered: hover.hovered
    /// What copies: by default the app's clipboard service.
    property var clipboard: defaultClipboard
    /// What saves: by default the app's image saving.
    property var saving: defaultSaving
    /// The copy button's state (idle, success or error for two seconds).
    readonly property alias copyState: control.state
    /// The loading state of the picture (Image.Loading, Ready or Error).
    readonly property int status: picture.status
    /// The menu's entries.
    readonly property var menuEntries: [copyEntry, downloadEntry]

    /// True from the first time the pointer is over the picture: its buttons exist from then on.
    property bool pointedAt: false
    onHoveredChanged: if (hovered) pointedAt = true

    /// The picture arrived with this size; its place in the text takes the size it is shown at.
    signal naturalSizeKnown(int width, int height)

    clip: true

    CopyControl { id: control }
    AnswerClipboard { id: defaultClipboard }
    AnswerImageSaving { id: defaultSaving }

    Image {
        id: picture
        objectName: "answerPicture"
        // Only web and data pictures are fetched; any other address shows the failure box at
        // once instead of a refused request (which the image element would print as a warning).
        source: /^\s*(https?:|data:)/i.test(root.url) ? HttpImages.source(root.url) : ""
        asynchronous: true
        smooth: true
        // Scaled down to fit, never enlarged, at the top left.
        readonly property real scale_: implicitWidth > 0 && implicitHeight > 0
                                       ? Math.min(1, root.width / implicitWidth, root.height / implicitHeight) : 1
        width: implicitWidth * scale_
        height: implicitHeight * scale_
        visible: status === Image.Ready
        onStatusChanged: {
            if (status === Image.Ready)
                root.naturalSizeKnown(implicitWidth, implicitHeight)
        }
    }

    // The boxes and the buttons are built when they show: most pictures of a long thread are
    // never pointed at, and each box would otherwise stay built beside the picture.
    // 6.4's qmllint counts each inline Component as a scope boundary and reports this file's ids
    // used inside; the components are only built by these Loaders, inside this item.
    // qmllint disable unqualified
    Loader {
        active: picture.status === Image.Loading
        sourceComponent: Rectangle {
            objectName: "loadingBox"
            width: 160
            height: 160
            color: Theme.colors.surfaceMuted
            border.width: 1
            border.color: Theme.colors.textSecondary
            Spinner {
                anchors.centerIn: parent
                width: 160 - 2 * 12
                height: width
            }
        }
    }

    Loader {
        active: picture.status === Image.Error || (picture.status === Image.Null && root.url !== "")
        sourceComponent: Rectangle {
            objectName: "failureBox"
            width: 160
            height: 160
            color: Theme.colors.surfaceMuted
            border.width: 1
            border.color: Theme.colors.statusError
            Column {
                anchors.centerIn: parent
                width: parent.width - 24
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    code: 0xECF6
                    size: 40
                    color: Theme.colors.statusError
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: root.texts ? root.texts.imageLoadFailed : ""
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.Normal
                    color: Theme.colors.statusError
                }
            }
        }
    }

    Loader {
        active: picture.status === Image.Ready && root.pointedAt
        sourceComponent: Row {
            id: buttons
            objectName: "imageButtons"
            anchors.top: parent.top
            anchors.topMargin: 12
            x: Math.min(root.width, picture.width) - width - 12
            spacing: 8
            // Built on the first hover, they still fade in: shown turns true once they exist.
            property bool shown: false
            opacity: shown && root.hovered ? 1 : 0
            enabled: root.hovered
            Component.onCompleted: shown = true
            Behavior on opacity { NumberAnimation { duration: 150 } }

            ActionIconButton {
                objectName: "copyImageButton"
                width: 40
                height: 40
                iconSize: 20
                iconCode: control.state === CopyControl.Success ? 0xEA5E : control.state === CopyControl.Error ? 0xEA05 : 0xEA7A
                iconColor: Theme.colors.surface
                tooltip: root.texts ? root.texts.copyImage : ""
                pressAction: () => root.copyImage()
                background: Rectangle { radius: 20; color: Theme.colors.textPrimaryTranslucent }
            }
            ActionIconButton {
                objectName: "downloadImageButton"
                width: 40
                height: 40
                iconSize: 20
                iconCode: 0xEA96
                iconColor: Theme.colors.surface
                tooltip: root.texts ? root.texts.imageDownload : ""
                pressAction: () => root.download()
                background: Rectangle { radius: 20; color: Theme.colors.textPrimaryTranslucent }
            }
        }
    }

    // qmllint enable unqualified

    HoverHandler { id: hover }

    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: picture.status === Image.Ready
        onTapped: eventPoint => root.openMenu(root.mapToItem(null, eventPoint.position.x, eventPoint.position.y))
    }

    property MenuButtonItem copyEntry: MenuButtonItem {
        icon: 0xEA7A
        label: root.texts ? root.texts.copyImage : ""
        tap: () => root.copyImage()
    }
    property MenuButtonItem downloadEntry: MenuButtonItem {
        icon: 0xEA96
        label: root.texts ? root.texts.imageDownload : ""
        tap: () => root.download()
    }

    /// Opens the copy and download menu at `point` (window coordinates).
    function openMenu(point: point) {
        Modals.showActionMenu(root, root.menuEntries, point, { expansion: "auto" })
    }

    /// Copies the picture unless the last outcome still shows; the outcome shows for two seconds.
    function copyImage() {
        if (!control.begin())
            return
        const copy = control
        const texts = root.texts
        root.clipboard.copyImage(root.url).then(ok => {
            // The picture may have left the screen meanwhile: its control then has no state.
            if (copy.state === undefined)
                return
            copy.finish(ok)
            if (!ok && texts)
                Toasts.showErrorToast(texts.copyImageFailed)
        })
    }

    /// Saves the picture where the user chooses and shows how that went.
    function download() {
        const saving = root.saving
        saving.save(root.url).then(result => {
            if (saving.objectName !== undefined)
                saving.show(result)
        })
    }
}
