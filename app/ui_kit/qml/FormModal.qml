import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Dorvo.Forms
import Dorvo.UiKit.Base

// A form spread over tabs of one modal page: header with the tab bar (top bar 82), the tab views,
// and cancel (not on mobile) with the submit button. Open it with `show(context)`; a caller that
// pushes the page itself passes its own `tabController`.
SheetPage {
    id: modal
    /// The form group all tabs bind to.
    property FormGroup form
    /// The tab labels.
    property var tabLabels: []
    /// The caller's tab controller, if any.
    property TabController tabController: null
    /// Set by `Modals.showFormModal`: the modal is wrapped in its own default controller.
    property bool wrappedInDefaultController: false
    readonly property TabController defaultTabController: wrappedInDefaultController ? ownController : null
    readonly property TabController ownController: TabController { count: modal.tabLabels.length }
    /// The submit button is disabled while the form is invalid.
    property bool submitGating: false
    /// `show` opens the modal with the kit's modal theme again.
    property bool contentWrapper: false
    /// Label of the submit button.
    property string submitLabel: KitTexts.texts.saveChanges
    /// The submit action; may return a promise.
    property var submitAction: null
    /// No footer at all (read-only views of the object).
    property bool readOnly: false
    /// The submitting state.
    readonly property FormSubmitState submitState: FormSubmitState { form: modal.form }
    readonly property bool mobile: Theme.isMobile(Window.width)
    /// The tab views (one per tab).
    default property alias tabViews: stack.data

    /// The controller in use: the modal's own, else the one `show` gave it; fails without either.
    function tabControllerOf() {
        const controller = tabController ?? defaultTabController
        if (!controller)
            throw new Error("No TabController found. When using buildModal directly, ensure that a customTabController is provided. Otherwise use show(), there the modal is automatically wrapped in a DefaultTabController.")
        return controller
    }

    navigationBarHeight: 82
    keepFocusVisible: true
    topBarExtra: tabBarComponent
    actions: readOnly ? [] : mobile ? [submitButton] : [cancelButton, submitButton]
    padding: KitUtils.formModalPadding(!readOnly)

    content: [
        StackLayout {
            id: stack
            Layout.fillWidth: true
            currentIndex: (modal.tabController ?? modal.defaultTabController)?.currentIndex ?? 0
        }
    ]

    // 6.4's qmllint counts every Component as a scope boundary and reports this file's ids used
    // inside it, though the component is only built in this file's context. (6.5 accepts them
    // under `pragma ComponentBehavior: Bound`; 6.4 knows the pragma, but its Loader then refuses
    // to build such a component.)
    Component {
        id: tabBarComponent
        TabBar {
            id: bar
            leftPadding: 4
            rightPadding: 4
            height: 17
            // qmllint disable unqualified
            currentIndex: modal.tabControllerOf().currentIndex
            onCurrentIndexChanged: modal.tabControllerOf().currentIndex = currentIndex
            // qmllint enable unqualified
            background: Rectangle {
                color: "transparent"
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.colors.outline }
            }
            Repeater {
                model: modal.tabLabels // qmllint disable unqualified
                TabButton {
                    id: tab
                    required property string modelData
                    required property int index
                    width: implicitWidth
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 2
                    bottomPadding: 2
                    contentItem: AppText {
                        text: tab.modelData
                        textStyle: Theme.text.label12
                        color: tab.checked ? Theme.colors.textPrimary : Theme.colors.textSecondary
                    }
                    background: Rectangle {
                        color: "transparent"
                        // As wide as the label, not the padded tab.
                        Rectangle {
                            anchors.bottom: parent.bottom
                            x: tab.leftPadding
                            width: tab.contentItem.implicitWidth
                            height: 2
                            visible: tab.checked
                            color: Theme.colors.textPrimary
                        }
                    }
                }
            }
        }
    }

    readonly property Item cancelButton: AsyncButton {
        objectName: "formCancelButton"
        type: "outlined"
        text: KitTexts.texts.cancel
        pressAction: () => Modals.popRootNavigator()
    }
    readonly property Item submitButton: FormSubmitButton {
        text: modal.submitLabel
        submitState: modal.submitState
        submitAction: modal.submitAction
        submitDisabled: modal.submitGating && modal.form !== null && modal.form.invalid
    }
}
