import QtQuick
import Dorvo.Forms
import Dorvo.UiKit.Base

// A form on one sheet page: Enter (or the keypad's Enter) anywhere in the body submits, the
// action bar holds cancel (not on mobile) and the submit button; one submission at a time.
SheetPage {
    id: page
    /// The form group.
    property FormGroup form
    /// The body is used as it is: no Enter submission.
    property bool plainBody: false
    /// The body takes the focus when the page opens.
    property bool autofocus: false
    /// The submit button is disabled while the form is invalid (Enter still submits).
    property bool submitOnlyWhenValid: false
    /// Show the cancel button (never on mobile).
    property bool showCancel: true
    /// The submit button relies on the submit state alone for its busy look.
    property bool plainSubmitButton: false
    /// Label of the submit button.
    property string submitLabel: KitTexts.texts.saveChanges
    /// Label of the cancel button.
    property string cancelLabel: KitTexts.texts.cancel
    /// The submit action; may return a promise. It checks the form itself.
    property var submitAction: null
    /// Code point of the header badge's icon; none when 0.
    property int headerIcon: 0
    /// Colour of the header badge.
    property color headerIconColor: Theme.colors.primary
    /// The form's submit state.
    readonly property FormSubmitState submitState: FormSubmitState { form: page.form }
    readonly property bool mobile: Theme.isMobile(Window.width)

    keepFocusVisible: true
    bodyTakesFocus: autofocus
    headerLeading: headerIcon !== 0 ? badgeComponent : null
    actions: mobile || !showCancel ? [submitButton] : [cancelButton, submitButton]

    // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
    // inside it, though the component is only built in this file's context. (6.5 accepts them
    // under `pragma ComponentBehavior: Bound`; 6.4 knows the pragma, but its Loader then refuses
    // to build such a component.)
    // qmllint disable unqualified
    Component { id: badgeComponent; IconBadge { icon: page.headerIcon; badgeColor: page.headerIconColor } }
    // qmllint enable unqualified

    readonly property Item cancelButton: AsyncButton {
        objectName: "formCancelButton"
        type: "outlined"
        text: page.cancelLabel
        pressAction: () => Modals.popRootNavigator()
    }
    readonly property Item submitButton: FormSubmitButton {
        text: page.submitLabel
        submitState: page.submitState
        submitAction: page.submitAction
        manualBusy: page.plainSubmitButton
        submitDisabled: page.submitOnlyWhenValid && page.form !== null && page.form.invalid
    }

    onBodyKeyPressed: event => {
        const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
        const plain = (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier
        if (!enter || !plain || page.plainBody)
            return
        event.accepted = true
        page.submitState.submit()
    }
}
