import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Routing
import Dorvo.Knowledge

// What cannot be shown: a page no route leads to, or (isResource) a knowledge folder or file that
// does not exist or may not be seen. One way out: the chat, or the personal space.
Item {
    id: view

    /// False: the page variant; true: the resource variant.
    property bool isResource: false
    /// The texts of the current language.
    property AppTexts texts: null

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    AppNavigation { id: navigation }
    KbNavigationHandle { id: knowledgeNavigation }

    /// The button's action.
    function leave() {
        if (!view.isResource) {
            navigation.goToChat()
            return
        }
        const notifier = knowledgeNavigation.notifier
        if (!notifier)
            return
        notifier.open("")
        // The history starts again from the location just gone to.
        notifier.invalidate()
    }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        // Wide enough for the longest message on one line; narrower windows wrap it.
        width: Math.max(0, Math.min(480, view.width - 32))
        spacing: 0

        Icon {
            Layout.alignment: Qt.AlignHCenter
            code: 0xEA05
            size: 64
            color: "#FF5252"
        }
        AppText {
            objectName: "notFoundTitle"
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: !view.texts ? "" : view.isResource ? view.texts.resourceNotFoundTitle : view.texts.pageNotFoundTitle
            textStyle: Theme.text.heading18
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        AppText {
            objectName: "notFoundMessage"
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: !view.texts ? "" : view.isResource ? view.texts.resourceNotFoundMessage : view.texts.pageNotFoundMessage
            textStyle: Theme.text.body14Medium
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        AsyncButton {
            objectName: "notFoundButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            text: !view.texts ? "" : view.isResource ? view.texts.resourceNotFoundPrivateSpace : view.texts.pageNotFoundHome
            buttonStyle: ButtonStyles.filledDialogButtonStyle(Theme.colors.textPrimary)
            duration: 250
            pressAction: () => view.leave()
        }
    }
}
