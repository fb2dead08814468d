import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Login

// The question of a set-up link: the servers it names, "Cancel" (nothing is stored) and the
// confirmation (stored as the on-premise configuration is).
SheetPage {
    id: page

    /// The link's servers waiting for the answer.
    property PendingDeploymentNotifier pending
    /// The texts of the current language.
    property AppTexts texts

    /// Stores the servers and closes; the outcome shows as a toast.
    function confirm() {
        if (!pending)
            return undefined
        return new Promise(resolve => {
            pending.confirmFromView().then(result => {
                Modals.popRootNavigator()
                Toasts.handleUiResponse(result)
                resolve(result)
            })
        })
    }

    title: texts?.deploymentConfirmTitle ?? ""
    headerLeading: Component { IconBadge { icon: 0xEA06; badgeColor: Theme.colors.statusWarning } }
    actions: [cancelButton, confirmButton]

    readonly property Item cancelButton: AsyncButton {
        objectName: "deploymentCancelButton"
        type: "outlined"
        text: page.texts?.cancel ?? ""
        pressAction: () => {
            if (page.pending)
                page.pending.refuse()
            Modals.popRootNavigator()
        }
    }
    readonly property Item confirmButton: AsyncButton {
        objectName: "deploymentConfirmButton"
        text: page.texts?.deploymentConfirm ?? ""
        pressAction: () => page.confirm()
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 16
        AppText {
            Layout.fillWidth: true
            text: page.texts?.deploymentConfirmMessage ?? ""
            textStyle: Theme.text.body14Medium
            wrapMode: Text.Wrap
            elide: Text.ElideNone
        }
        Repeater {
            model: [
                { label: page.texts?.onPremiseIssuerLabel ?? "", value: page.pending?.authIssuer ?? "", name: "issuerValue" },
                { label: page.texts?.onPremiseClientIdLabel ?? "", value: page.pending?.authClientId ?? "", name: "clientIdValue" },
                { label: page.texts?.onPremiseApiUrlLabel ?? "", value: page.pending?.apiBaseUrl ?? "", name: "apiUrlValue" }
            ]
            delegate: ColumnLayout {
                id: row
                required property var modelData
                Layout.fillWidth: true
                spacing: 4
                AppText {
                    text: row.modelData.label
                    textStyle: Theme.text.label12
                    color: Theme.colors.textSecondary
                }
                AppText {
                    objectName: row.modelData.name
                    Layout.fillWidth: true
                    text: row.modelData.value
                    textStyle: Theme.text.body14Strong
                    wrapMode: Text.WrapAnywhere
                    elide: Text.ElideNone
                }
            }
        }
    }
}
