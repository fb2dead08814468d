import QtQuick
import Dorvo.UiKit

// The submit button of a form: installs its action as the form's submit handler, and shows the
// spinner and ignores presses while a submission runs.
AsyncButton {
    id: root
    /// The form's submit state.
    property FormSubmitState submitState
    /// The submit action; may return a state operation's task or a promise that resolves.
    property var onSubmit: null
    /// Never reacts while true.
    property bool submitDisabled: false

    objectName: "formSubmitButton"
    type: "filled"
    buttonStyle: ButtonStyles.filledDialogButtonStyle()
    loading: submitState ? submitState.submitting : false
    disabled: submitDisabled || (submitState ? submitState.submitting : false)
    pressAction: () => submitState.submit()

    function install() {
        if (submitState)
            submitState.handler = () => root.onSubmit ? root.onSubmit() : undefined
    }
    onSubmitStateChanged: install()
    onOnSubmitChanged: install()
    Component.onCompleted: install()
}
