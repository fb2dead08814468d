import QtQuick
import QtQuick.Layouts
import Dorvo.Forms
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.State

// The sheet page that renames a thread: one required field of at most 255 characters. The title
// is taken trimmed; the same title closes the sheet without asking the server; otherwise the
// rename closes the sheet and shows its result as a toast. Enter does not submit here.
FormSheetPage {
    id: page
    /// The texts of the current language.
    property AppTexts texts: null
    /// The thread.
    property string threadId: ""
    /// Its title now.
    property string currentTitle: ""
    /// The thread list, which renames.
    property ChatThreadPaginationNotifier list: null

    objectName: "renameThreadSheet"
    title: texts ? texts.threadRename : ""
    plainBody: true
    autofocus: true
    form: FormGroup {
        // "required" refuses a title of blanks too: it checks the trimmed text.
        FormControl { name: "title"; validators: ["required", "maxLength:255"] }
    }
    submitAction: () => {
        if (page.form.invalid) {
            page.form.markAllAsTouched()
            return undefined
        }
        const value = String(page.form.value.title ?? "").trim()
        if (value === page.currentTitle.trim()) {
            Modals.popRootNavigator()
            return undefined
        }
        const list = page.list
        const life = page.life
        if (!list)
            return undefined
        return new Promise(resolve => {
            list.rename(page.threadId, value).then(result => {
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

    Component.onCompleted: form.patchValue({ title: page.currentTitle })
    Component.onDestruction: life.mounted = false

    FormTextField {
        objectName: "threadTitleField"
        Layout.fillWidth: true
        label: page.texts ? page.texts.threadNameLabel : ""
        hint: page.texts ? page.texts.newChat : ""
        control: page.form.control("title")
        autofocus: true
    }
}
