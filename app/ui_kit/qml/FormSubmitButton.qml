import QtQuick
import Dorvo.UiKit.Base

// The submit button of a form: installs its action as the form's submit handler, and shows the
// spinner and ignores presses while a submission runs.
AsyncButton {
    id: root
    /// The form's submit state.
    property FormSubmitState submitState
    /// The submit action; may return a state operation's task or a promise that resolves.
    property var submitAction: null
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
            submitState.handler = () => root.submitAction ? root.submitAction() : undefined
    }
    onSubmitStateChanged: install()
    onSubmitActionChanged: install()
    Component.onCompleted: install()
}
