import QtQuick
import QtQuick.Layouts
import QtTest
import Dorvo.Forms
import Dorvo.UiKit

Item {
    id: host
    width: 1200
    height: 800

    property int submits: 0
    property var pendingResolve: null

    ToastLayer { id: layer }

    Component {
        id: formPage
        FormSheetPage {
            id: page
            objectName: "formPage"
            title: "E-mail"
            form: FormGroup {
                FormControl { name: "email"; value: ""; validators: ["required", "email"] }
            }
            submitAction: () => {
                host.submits++
                if (page.form.invalid)
                    return
                return new Promise(resolve => host.pendingResolve = resolve)
            }
            FormTextField {
                objectName: "emailField"; Layout.fillWidth: true; label: "E-mail"
                control: page.form.control("email"); autofocus: page.autofocus
            }
        }
    }

    TestCase {
        name: "FormsAndToasts"
        when: windowShown

        function sheet() { return Modals.openSheets[Modals.openSheets.length - 1] }
        function init() { host.submits = 0; host.pendingResolve = null }
        function cleanup() {
            while (Modals.openSheets.length > 0) {
                sheet().close()
                tryVerify(() => Modals.openSheets.length === 0, 2000)
            }
            host.Window.window.width = 1200
        }
        function openForm() {
            Modals.showModalSheet(host, [formPage])
            tryCompare(sheet(), "opened", true)
            return sheet().currentPage
        }

        function test_enterSubmitsOnceWhileRunning() {
            const page = openForm()
            const field = findChild(page, "emailField")
            field.input.forceActiveFocus()
            keyClick("a"); keyClick("b")
            compare(page.form.control("email").value, "ab")
            page.form.control("email").value = "a@b.de"
            keyClick(Qt.Key_Return)
            compare(host.submits, 1)
            verify(page.submitState.submitting)
            keyClick(Qt.Key_Enter, Qt.KeypadModifier)   // the keypad's Enter while running: ignored
            compare(host.submits, 1)
            host.pendingResolve()
            tryCompare(page.submitState, "submitting", false)
            keyClick(Qt.Key_Return)
            compare(host.submits, 2)
        }

        // A page that gives its body the focus hands it on to the field that asks for it, so
        // typing goes into the field at once; without autofocus nothing in the body takes keys.
        function test_autofocusPutsTheKeysIntoTheField_data() {
            return [{ tag: "autofocus", autofocus: true, typed: "ab" },
                    { tag: "no autofocus", autofocus: false, typed: "" }]
        }
        function test_autofocusPutsTheKeysIntoTheField(data) {
            Modals.showModalSheet(host, [{ component: formPage, properties: { autofocus: data.autofocus } }])
            tryCompare(sheet(), "opened", true)
            const page = sheet().currentPage
            const field = findChild(page, "emailField")
            waitForItemPolished(page)
            compare(field.input.activeFocus, data.autofocus)
            keyClick("a"); keyClick("b")
            compare(page.form.control("email").value, data.typed)
        }

        function test_invalidSubmitShowsMessages() {
            const page = openForm()
            const field = findChild(page, "emailField")
            const error = findChild(field, "fieldError")
            verify(!error.visible, "no message before the field is touched")
            field.input.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(host.submits, 1)
            tryCompare(error, "visible", true)
            compare(error.text, "This field is required")
            // Shift+Enter does not submit.
            tryCompare(page.submitState, "submitting", false)
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            compare(host.submits, 1)
        }

        function test_cancelOnlyOnWiderWindows() {
            let page = openForm()
            compare(page.actions.length, 2)
            compare(page.actions[0].objectName, "formCancelButton")
            cleanup()
            host.Window.window.width = 600
            tryCompare(host.Window, "width", 600)
            page = openForm()
            compare(page.actions.length, 1)
            compare(page.actions[0].objectName, "formSubmitButton")
        }

        function test_toastShowsAndLeaves() {
            compare(Toasts.layers, 1)
            Toasts.showSuccessToast("Saved", { persist: true })
            let card = null
            tryVerify(() => {
                for (let i = 0; i < layer.children.length; ++i)
                    if (layer.children[i].message === "Saved") { card = layer.children[i]; return true }
                return false
            }, 2000)
            verify(card.showClose)
            compare(card.kind, "success")
            // It slides in to the bottom centre, above the layer's bottom margin.
            tryVerify(() => Math.abs(card.y - (layer.height - layer.bottomMargin - card.height)) < 0.5, 2000)
            verify(Math.abs(card.x - (layer.width - card.width) / 2) < 0.5)
            verify(card.width <= layer.width - 32)
            // Another toast replaces it: the old one leaves, the new one comes in.
            Toasts.showErrorToast("Failed")
            tryVerify(() => {
                for (let i = 0; i < layer.children.length; ++i)
                    if (layer.children[i].message === "Failed") return layer.children[i].kind === "error"
                return false
            }, 2000)
            tryVerify(() => {
                for (let i = 0; i < layer.children.length; ++i)
                    if (layer.children[i].message === "Saved") return false
                return true
            }, 2000)
        }
    }
}
