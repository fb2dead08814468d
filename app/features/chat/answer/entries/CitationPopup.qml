import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Dorvo.UiKit

// The popup of a tapped citation chip, below the chip: the cited source's title, its details
// (pages, time span or web address) and its action ("View file", "Open website").
KitPopup {
    id: root

    /// The source's view model (see ChatSourceViewModel's map).
    property var view: ({})
    /// The chip's bottom-left corner in window coordinates.
    property point anchor: Qt.point(0, 0)
    /// Runs the source's action.
    property SourceActionRunner actions: null

    parent: T.Overlay.overlay
    modal: false
    focus: true
    padding: 16
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    width: Math.min(350, Math.max(200, body.implicitWidth + leftPadding + rightPadding))
    readonly property point position: KitUtils.popupMenuPosition(anchor, "auto", Qt.size(width, height),
                                                                 Qt.size(parent ? parent.width : 0, parent ? parent.height : 0))
    x: position.x
    y: position.y

    background: Rectangle {
        radius: 12
        color: Theme.colors.surface
        border.color: Theme.colors.outline
        border.width: 1
    }
    contentItem: RowLayout {
        id: body
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 6
            AppText {
                objectName: "popupTitle"
                Layout.fillWidth: true
                Layout.maximumWidth: 350 - 32 - 40
                text: root.view.title ?? ""
                textStyle: Theme.text.body14Strong
                wrapMode: Text.Wrap
            }
            SourceDetail {
                Layout.fillWidth: true
                view: root.view
                openLink: url => {
                    root.close()
                    if (root.actions)
                        root.actions.openWebsite(url)
                }
            }
        }
        ActionIconButton {
            objectName: "popupAction"
            Layout.alignment: Qt.AlignTop
            visible: (root.view.actionKind ?? "") !== ""
            iconCode: root.view.actionIcon ?? 0
            iconSize: 20
            tooltip: root.view.actionLabel ?? ""
            // The popup closes first, so the file or page opens in front of the chat.
            pressAction: () => {
                const view = root.view
                root.close()
                if (root.actions)
                    root.actions.run(view)
            }
        }
    }
    onClosed: root.destroy()
}
