import QtQuick
import QtQuick.Layouts
import Dorvo.Forms
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Login

// The on-premise configuration: client id, issuer and API address of a company's own servers.
// Saving all three empty closes without saving; a partly filled form shows what is missing; an
// address that is not https (this computer excepted) is refused with a message in the form.
FormSheetPage {
    id: page

    /// The settings and texts behind the sheet.
    required property LoginController controller
    readonly property AppTexts texts: controller.texts
    /// Why the addresses were refused, or empty.
    property string urlProblem: ""

    /// The submit: checks the form itself, since Enter reaches it whatever the form's state.
    function save() {
        const clientId = form.control("authClientId").value ?? ""
        const issuer = form.control("authIssuer").value ?? ""
        const apiBaseUrl = form.control("apiBaseUrl").value ?? ""
        if (!form.valid) {
            form.markAllAsTouched()
            if (clientId.trim() === "" && issuer.trim() === "" && apiBaseUrl.trim() === "")
                Modals.popRootNavigator()
            return undefined
        }
        if (!controller.isAllowedServerUrl(issuer) || !controller.isAllowedServerUrl(apiBaseUrl)) {
            urlProblem = texts?.serverUrlNotSecure ?? ""
            return undefined
        }
        urlProblem = ""
        return new Promise(resolve => {
            controller.saveServerConfig(apiBaseUrl, clientId, issuer).then(result => {
                if (result.ok) {
                    Modals.popRootNavigator()
                    Toasts.showSuccessToast(result.message)
                } else {
                    Toasts.showErrorToast(result.message)
                }
                resolve(result)
            })
        })
    }

    /// The hint of a field: "e.g. " and the example, in the current language.
    function example(value) {
        if (!texts)
            return ""
        texts.localeName   // re-evaluated when the language changes
        return texts.onPremiseExample(value)
    }

    /// The reset: removes the stored values, empties the fields and stays open.
    function reset() {
        return new Promise(resolve => {
            controller.clearServerConfig().then(result => {
                if (result.ok) {
                    for (const name of ["authClientId", "authIssuer", "apiBaseUrl"])
                        form.control(name).reset("")
                    page.urlProblem = ""
                    Toasts.showSuccessToast(result.message)
                } else {
                    Toasts.showErrorToast(result.message)
                }
                resolve(result)
            })
        })
    }

    title: texts?.loginOnPremiseConfig ?? ""
    submitLabel: texts?.onPremiseSave ?? ""
    submitAction: () => page.save()
    actions: [resetButton, submitButton]
    form: FormGroup {
        FormControl { name: "authClientId"; value: ""; validators: ["required"] }
        FormControl { name: "authIssuer"; value: ""; validators: ["required"] }
        FormControl { name: "apiBaseUrl"; value: ""; validators: ["required"] }
    }

    // The stored values once, when the sheet opens; the built-in deployment shows empty fields.
    Component.onCompleted: {
        if (controller.isCustomServerConfigured)
            form.patchValue({ authClientId: controller.authClientId, authIssuer: controller.authIssuer,
                              apiBaseUrl: controller.apiBaseUrl })
    }

    readonly property Item resetButton: AsyncButton {
        objectName: "onPremiseResetButton"
        type: "outlined"
        implicitWidth: 32
        implicitHeight: 32
        leftPadding: 0
        rightPadding: 0
        topPadding: 0
        bottomPadding: 0
        buttonStyle: Object.assign({}, ButtonStyles.outlinedDialogButtonStyle(), { radius: 12 })
        Accessible.name: page.texts?.onPremiseReset ?? ""
        pressAction: () => page.reset()
        labelContent: Component {
            Icon { code: 0xEBB4; size: 16; color: Theme.colors.textPrimary }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 16

        AppText {
            Layout.fillWidth: true
            text: page.texts?.onPremiseIntro ?? ""
            textStyle: Theme.text.body14Medium
            wrapMode: Text.Wrap
            elide: Text.ElideNone
        }
        FormTextField {
            objectName: "clientIdField"
            Layout.fillWidth: true
            label: page.texts?.onPremiseClientIdLabel ?? ""
            hint: page.example("123456789012345678")
            control: page.form.control("authClientId")
        }
        FormTextField {
            objectName: "issuerField"
            Layout.fillWidth: true
            label: page.texts?.onPremiseIssuerLabel ?? ""
            hint: page.example("https://auth.example.com/realms/company")
            control: page.form.control("authIssuer")
        }
        FormTextField {
            objectName: "apiUrlField"
            Layout.fillWidth: true
            label: page.texts?.onPremiseApiUrlLabel ?? ""
            hint: page.example("https://api.example.com/api/v1")
            control: page.form.control("apiBaseUrl")
        }
        AppText {
            objectName: "urlProblem"
            visible: page.urlProblem !== ""
            Layout.fillWidth: true
            text: page.urlProblem
            textStyle: Theme.text.caption12Medium
            color: Theme.colors.statusError
            wrapMode: Text.Wrap
            elide: Text.ElideNone
        }
        AppText {
            objectName: "onPremiseWarning"
            Layout.fillWidth: true
            text: page.texts?.onPremiseWarning ?? ""
            textStyle: Theme.text.caption12Medium
            color: Theme.colors.danger
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            elide: Text.ElideNone
        }
    }
}
