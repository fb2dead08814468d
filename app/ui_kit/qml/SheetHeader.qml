import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit.Base

// The header row of a sheet page: back button (past the first page), title with its leading
// element, and the close button (or the given trailing elements).
Item {
    id: root
    /// The modal the page belongs to (null outside a modal).
    property var sheet: null
    /// Header text; left out when empty.
    property string title
    /// Element before the title (usually an IconBadge).
    property Component headerLeading: null
    /// Elements that replace the close button.
    property Component trailing: null
    readonly property bool mobile: Theme.isMobile(Window.width)
    readonly property bool showBack: sheet !== null && sheet.currentIndex !== 0

    implicitHeight: 65
    implicitWidth: row.implicitWidth

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: root.showBack ? 0 : 20
        anchors.rightMargin: 12
        spacing: 0

        ActionIconButton {
            visible: root.showBack
            objectName: "sheetBackButton"
            Layout.leftMargin: 8
            iconCode: 0xEA60
            iconSize: root.mobile ? 28 : 24
            tooltip: KitTexts.texts.back
            pressAction: () => root.sheet.back()
        }
        Rectangle {
            visible: root.showBack
            Layout.leftMargin: 6
            Layout.rightMargin: 16
            Layout.preferredWidth: 2
            Layout.preferredHeight: 65 - 40
            color: Theme.colors.outline
        }
        Item {
            visible: !root.showBack && root.mobile
            Layout.preferredWidth: 28
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            RowLayout {
                anchors.verticalCenter: parent.verticalCenter
                x: root.mobile ? (parent.width - width) / 2 : 0
                width: Math.min(implicitWidth, parent.width)
                spacing: 8
                Loader {
                    active: root.headerLeading !== null
                    visible: active
                    sourceComponent: root.headerLeading
                }
                AppText {
                    visible: root.title !== ""
                    Layout.fillWidth: true
                    text: root.title
                    textStyle: Theme.text.heading18
                    maximumLineCount: 1
                }
            }
        }
        Loader {
            active: root.trailing !== null
            visible: active
            sourceComponent: root.trailing
        }
        ActionIconButton {
            visible: root.trailing === null
            objectName: "sheetCloseButton"
            iconCode: 0xEB55
            iconSize: root.mobile ? 28 : 24
            tooltip: KitTexts.texts.close
            pressAction: () => Modals.popRootNavigator()
        }
    }
}
