import QtQuick
import QtQuick.Layouts
import Dorvo.Forms
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Settings

// The sheet page that renames the signed-in user: first and last name, both required and at most
// 255 characters. Saving closes the sheet and shows the result as a toast.
FormSheetPage {
    id: page
    required property AppTexts texts
    required property AccountSession account

    objectName: "changeNameSheet"
    title: texts.settingsChangeName
    form: FormGroup {
        FormControl { name: "firstname"; validators: ["required", "maxLength:255"] }
        FormControl { name: "lastname"; validators: ["required", "maxLength:255"] }
    }
    submitAction: () => {
        if (page.form.invalid) {
            page.form.markAllAsTouched()
            return undefined
        }
        const values = page.form.value
        const account = page.account
        const life = page.life
        return new Promise(resolve => {
            account.updateMyName(values.firstname, values.lastname).then(result => {
                if (life.mounted) {
                    Modals.popRootNavigator()
                    Toasts.handleUiResponse({
                        type: result.ok ? "success" : result.cancelled ? "cancel" : "error",
                        message: result.message
                    })
                }
                resolve(result)
            })
        })
    }
    /// Outlives the page, so a late result can tell that the page is gone.
    readonly property var life: ({ mounted: true })

    Component.onCompleted: form.patchValue({ firstname: account.firstName, lastname: account.lastName })
    Component.onDestruction: life.mounted = false

    FormTextField {
        objectName: "firstNameField"
        Layout.fillWidth: true
        label: page.texts.settingsFirstName
        hint: page.texts.settingsFirstName
        control: page.form.control("firstname")
        autofocus: true
    }
    Item { implicitHeight: 16 }
    FormTextField {
        objectName: "lastNameField"
        Layout.fillWidth: true
        label: page.texts.settingsLastName
        hint: page.texts.settingsLastName
        control: page.form.control("lastname")
    }
}
