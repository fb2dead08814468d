import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Dorvo.Forms
import Dorvo.UiKit.Base

// Every element of the kit on one page, in the current theme, for looking at it by eye. The
// developer page shows it; `kit_gallery` shows it alone.
Rectangle {
    id: root
    /// "light", "dark" or "system".
    property string themeMode: "system"
    /// Scrolls the page (screenshots).
    property real scrollTo: 0
    readonly property bool wide: !Theme.isTabletOrSmaller(width)

    /// Opens the developer page's sample sheet.
    function openSampleSheet() {
        return Modals.showModalSheet(root, [sampleSheet])
    }

    /// Opens one demo by name (screenshots): sample, form, formModal, confirm, delete, menuSheet,
    /// popup or toasts.
    function openDemo(name) {
        switch (name) {
        case "sample": return openSampleSheet()
        case "form": return Modals.showModalSheet(root, [formSheet])
        case "formModal": return Modals.showFormModal(root, formModal)
        case "confirm": return Modals.showConfirmSheet(root, { title: "Leave", message: "Do you want to leave the room?", confirmAction: () => Modals.popRootNavigator() })
        case "delete": return Modals.confirmDialogButtons(root, "Do you really want to delete this file?", () => Modals.popRootNavigator())
        case "menuSheet": return Modals.showActionMenu(root, menuEntries.entries)
        case "popup": return Modals.showActionMenu(root, menuEntries.entries, Qt.point(root.width / 2, 120))
        case "toasts":
            Toasts.showSuccessToast("Moved to trash.", { actionLabel: "Undo", action: () => {} })
            return undefined
        case "errorToast":
            Toasts.showErrorToast("The connection was lost. Please check your network and try again.", { persist: true })
            return undefined
        }
        return undefined
    }

    color: Theme.colors.surface
    onThemeModeChanged: Theme.mode = themeMode
    Component.onCompleted: Theme.mode = themeMode
    onScrollToChanged: flick.contentY = Math.min(scrollTo, Math.max(0, flick.contentHeight - flick.height))

    Component { id: sampleSheet; KitSampleSheet {} }
    Component { id: deleteConfirmPage; ConfirmPage {} }
    Component {
        id: formSheet
        FormSheetPage {
            id: fp
            title: "Change e-mail"
            headerIcon: 0xEA98
            autofocus: true
            form: FormGroup {
                FormControl { name: "email"; value: ""; validators: ["required", "email", "maxLength:255"] }
                FormControl { name: "note"; value: ""; validators: ["maxLength:20"] }
            }
            submitAction: () => {
                if (fp.form.invalid)
                    return
                return new Promise(resolve => later.start(resolve))
            }
            FormTextField { Layout.fillWidth: true; label: "E-mail"; hint: "name@company.com"; control: fp.form.control("email"); autofocus: true }
            Item { implicitHeight: 16 }
            FormTextField { Layout.fillWidth: true; label: "Note"; hint: "At most 20 characters"; control: fp.form.control("note") }
            Item { implicitHeight: 16 }
            FormTextField { Layout.fillWidth: true; label: "Company"; control: FormControl { value: "dorvo AI" } readOnly: true }
        }
    }
    Timer {
        id: later
        property var done: null
        interval: 800
        function start(resolve) { done = resolve; restart() }
        onTriggered: { done(); Modals.popRootNavigator(); Toasts.showSuccessToast("Saved") }
    }
    Component {
        id: formModal
        FormModal {
            id: fm
            title: "Focus room"
            tabLabels: ["General", "Share"]
            submitGating: true
            form: FormGroup { FormControl { name: "name"; value: ""; validators: ["required"] } }
            submitAction: () => Modals.popRootNavigator()
            ColumnLayout {
                FormTextField { Layout.fillWidth: true; label: "Name"; hint: "Name of the room"; control: fm.form.control("name") }
                Callout { Layout.fillWidth: true; Layout.topMargin: 12; type: "warning"; message: "Shared users can use the included files." }
            }
            ColumnLayout {
                SelectableRow { Layout.fillWidth: true; horizontalPadding: 0; title: "Ada Lovelace"; subtitle: "ada@example.com"; checked: true; changed: v => checked = v }
            }
        }
    }

    ToastLayer { }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: page.implicitHeight + 64
        T.ScrollBar.vertical: KitScrollBar {}

        ColumnLayout {
            id: page
            x: 32
            y: 32
            width: flick.width - 64
            spacing: 28

            RowLayout {
                Layout.fillWidth: true
                AppText { Layout.fillWidth: true; text: "UI kit"; textStyle: Theme.text.heading18 }
                AsyncButton {
                    type: "outlined"
                    text: Theme.dark ? "Light" : "Dark"
                    pressAction: () => root.themeMode = Theme.dark ? "light" : "dark"
                }
            }

            Section {
                title: "Developer samples"
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    Middle { AsyncButton { type: "text"; text: "Text"; pressAction: () => {} } }
                    Middle { AsyncButton { objectName: "showModal"; text: "Show Modal"; pressAction: () => root.openSampleSheet() } }
                    Middle { AsyncButton { type: "outlined"; text: "Send"; pressAction: () => {} } }
                }
            }

            Section {
                title: "Colours"
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: ["primary", "textPrimary", "background", "textSecondary", "iconMuted", "textDisabled",
                                "surface", "inverseSurface", "borderStrong", "surfaceMuted", "surfaceSubtle", "surfaceWarm",
                                "disabledBackground", "inputFill", "primaryTint", "outline", "textPrimaryTranslucent",
                                "statusSuccess", "statusWarning", "statusError", "accentPurple", "accentYellow",
                                "accentTeal", "danger", "successLight", "shadow"]
                        Column {
                            id: swatch
                            required property string modelData
                            spacing: 4
                            Rectangle {
                                width: 104; height: 36; radius: 8
                                color: Theme.colors[swatch.modelData]
                                border.color: Theme.colors.borderStrong
                            }
                            AppText { width: 104; text: swatch.modelData; textStyle: Theme.text.micro10Medium; color: Theme.colors.textSecondary }
                        }
                    }
                }
            }

            Section {
                title: "Text styles"
                Flow {
                    Layout.fillWidth: true
                    spacing: 16
                    Repeater {
                        model: ["heading18", "heading16", "heading14", "heading14Alt", "label12", "body14", "body14Medium",
                                "body14Strong", "caption12", "caption12Medium", "caption12Strong", "micro10", "micro10Medium",
                                "micro10Strong", "relaxed14", "relaxed14Strong"]
                        AppText { required property string modelData; text: modelData; textStyle: Theme.text[modelData] }
                    }
                }
            }

            Section {
                title: "Buttons"
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    Middle { AsyncButton { text: "Filled"; pressAction: () => new Promise(r => busyTimer.start(r)) } }
                    Middle { AsyncButton { type: "outlined"; text: "Outlined"; pressAction: () => new Promise(r => busyTimer.start(r)) } }
                    Middle { AsyncButton { type: "text"; text: "Text button" } }
                    Middle { AsyncButton { text: "Disabled"; disabled: true } }
                    Middle { AsyncButton { text: "Loading"; loading: true } }
                    Middle { AsyncButton { text: "Danger"; buttonStyle: ButtonStyles.filledDialogButtonStyle(Theme.colors.danger) } }
                    Middle { AsyncButton { text: "Compact"; buttonStyle: ButtonStyles.compactButtonStyle() } }
                    Middle { IconLabelButton { text: "Add member" } }
                    Middle { IconLabelButton { text: "Import"; outlined: true; iconCode: 0xEB47 } }
                    Middle { IconLabelButton { text: "Disabled outlined"; outlined: true; disabled: true } }
                    Middle { IconLabelButton { text: "Next"; iconCode: 0xEA61; iconPosition: "end" } }
                    Middle { ActionIconButton { iconCode: 0xEA7A; tooltip: "Copy" } }
                    Middle { MoreActionsButton { id: more; openMenu: point => Modals.showActionMenu(more, menuEntries.entries, point) } }
                }
                Timer {
                    id: busyTimer
                    property var done: null
                    interval: 1500
                    function start(resolve) { done = resolve; restart() }
                    onTriggered: done()
                }
            }

            Section {
                title: "Badges and quick actions"
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: [[0xEE85, "accentPurple"], [0xF4A4, "accentYellow"], [0xEAA4, "accentTeal"], [0xEAAD, "accentPurple"],
                                [0xEAF0, "statusSuccess"], [0xEB47, "accentTeal"], [0xEAC4, "accentTeal"], [0xEB20, "accentTeal"],
                                [0xEB47, "primary"]]
                        IconBadge { required property var modelData; icon: modelData[0]; badgeColor: Theme.colors[modelData[1]] }
                    }
                    Item { width: 16; height: 1 }
                    Repeater {
                        model: ["a.pdf", "b.docx", "c.txt", "d.md", "e.mp3", "f.mov", "g.png", "h.xlsx", "i.pptx", "j.zip"]
                        Rectangle {
                            required property string modelData
                            readonly property var badge: Theme.fileTypeBadge(modelData)
                            width: 40; height: 24; radius: 4
                            color: badge.color
                            AppText { anchors.centerIn: parent; text: parent.badge.label; textStyle: Theme.text.micro10Strong; color: "#FFFFFF" }
                        }
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    QuickActionItem { title: "Record audio"; subtitle: "Record and transcribe"; badgeIcon: 0xEAF0; badgeColor: Theme.colors.statusSuccess }
                    QuickActionItem { title: "Add folder"; subtitle: "Organise your files"; badgeIcon: 0xEAAD; badgeColor: Theme.colors.accentPurple }
                    QuickActionItem { compact: true; title: "Add textblock"; subtitle: "Write a note"; badgeIcon: 0xF4A4; badgeColor: Theme.colors.accentYellow }
                }
            }

            Section {
                title: "Avatars, rows and fields"
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    Middle { InitialsAvatar { name: "ada" } }
                    Middle { InitialsAvatar { name: "Research"; group: true } }
                    Middle { InitialsAvatar { name: "" } }
                    Middle { InitialsAvatar { name: "Grace"; avatarRadius: 20 } }
                    Middle { MemberNamesLine { width: 160; names: ["Ada Lovelace", "Grace Hopper", "Alan Turing", "Edsger Dijkstra"] } }
                    Middle { MemberNamesLine { width: 160; names: [] } }
                    Middle { AvatarStack { names: ["Ada Lovelace", "Grace Hopper", "Alan Turing", "Edsger Dijkstra"] } }
                    Middle { RoundCheckbox { value: true; changed: v => value = v } }
                    Middle { RoundCheckbox { value: false; changed: v => value = v } }
                    Middle { VerticalDivider {} }
                }
                // A list's search input stands above its list, not among form fields.
                SearchField { Layout.fillWidth: true; Layout.maximumWidth: 280; hint: "Search people" }
                GridLayout {
                    Layout.fillWidth: true
                    columns: root.wide ? 2 : 1
                    columnSpacing: 24
                    rowSpacing: 16
                    SelectableRow { Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; horizontalPadding: 0; title: "Ada Lovelace"; subtitle: "ada@example.com"; checked: true; changed: v => checked = v; avatar: Component { InitialsAvatar { name: "Ada" } } }
                    SelectableRow { Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; horizontalPadding: 0; title: "Read-only row"; subtitle: "No handler"; checked: false }
                    SelectField {
                        id: select
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        label: "Theme"
                        value: "light"
                        items: [{ value: "system", text: "System" }, { value: "light", text: "Light" }, { value: "dark", text: "Dark" }]
                        changed: v => select.value = v
                    }
                    SelectField { Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; label: "Role (read-only)"; value: "ADMIN"; items: [{ value: "ADMIN", text: "Administrator" }] }
                    NumberStepperField { id: seats; Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; label: "Seats"; value: 5; changed: v => seats.value = v }
                    FormTextField { Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; label: "Company"; control: FormControl { value: "dorvo AI" } readOnly: true }
                    FormTextField { Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; label: "Required field"; hint: "Type something"; control: FormControl { validators: ["required"]; touched: true } }
                    FormTextField { Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; label: "Notes"; hint: "Several lines"; multiline: true; control: FormControl { value: "" } }
                }
            }

            Section {
                title: "Feedback"
                GridLayout {
                    Layout.fillWidth: true
                    columns: root.wide ? 3 : 1
                    columnSpacing: 16
                    rowSpacing: 12
                    Callout { Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; type: "info"; message: "The VAT ID is checked with the tax authority." }
                    Callout { Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; type: "warning"; message: "A change of plan is already scheduled." }
                    Callout { Layout.fillWidth: true; Layout.alignment: Qt.AlignTop; type: "error"; message: "The payment method could not be saved." }
                }
                ProgressNotice {
                    Layout.fillWidth: true
                    message: "Validating VAT ID..."
                    secondMessage: "Securely verifying with external tax databases. This can take a moment, thank you for your patience..."
                }
                GridLayout {
                    Layout.fillWidth: true
                    columns: root.wide ? 4 : 2
                    columnSpacing: 24
                    LoadErrorView {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredHeight: implicitHeight
                        error: ({ family: "network", message: "timeout" })
                        online: false
                        showMessageImmediately: true
                        retryAction: () => new Promise(r => busyTimer.start(r))
                    }
                    LoadErrorView {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredHeight: implicitHeight
                        error: ({ family: "network", message: "timeout" })
                        retryAction: () => new Promise(r => busyTimer.start(r))
                    }
                    InfoTooltipButton { Layout.alignment: Qt.AlignTop; richText: "<b>Tip:</b> tooltips open on hover and on a click." }
                    TooltipWrapper { Layout.alignment: Qt.AlignTop; text: "A tooltip"; AppText { text: "Hover me"; textStyle: Theme.text.body14Medium } }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 16
                    Shimmer { width: 240; height: 40 }
                    DashedBorder {
                        width: 240
                        height: 80
                        color: Theme.colors.borderStrong
                        AppText { anchors.centerIn: parent; text: "Drop files here"; color: Theme.colors.textSecondary }
                    }
                }
            }

            Section {
                title: "Toasts"
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    AsyncButton { text: "Success"; pressAction: () => Toasts.showSuccessToast("The changes were saved.") }
                    AsyncButton { text: "Error"; pressAction: () => Toasts.showErrorToast("The file could not be uploaded.") }
                    AsyncButton { text: "Info"; pressAction: () => Toasts.handleUiResponse({ type: "cancel", message: "Cancelled." }) }
                    AsyncButton { text: "With action"; pressAction: () => Toasts.showSuccessToast("Moved to trash.", { actionLabel: "Undo", action: () => Toasts.showInfoToast("Restored.") }) }
                    AsyncButton { text: "Persistent"; pressAction: () => Toasts.showErrorToast("The connection was lost.", { persist: true }) }
                }
            }

            Section {
                title: "Sheets, dialogs and menus"
                Flow {
                    Layout.fillWidth: true
                    spacing: 12
                    AsyncButton {
                        id: popupButton
                        type: "outlined"
                        text: "Popup menu"
                        pressAction: () => Modals.showActionMenu(popupButton, menuEntries.entries, KitUtils.viewBottomLeft(popupButton))
                    }
                    AsyncButton { id: sheetMenuButton; type: "outlined"; text: "Menu as sheet"; pressAction: () => Modals.showActionMenu(sheetMenuButton, menuEntries.entries) }
                    AsyncButton { id: confirmButton; type: "outlined"; text: "Confirm"; pressAction: () => Modals.showConfirmSheet(confirmButton, { title: "Leave", message: "Do you want to leave the room?", confirmAction: () => Modals.popRootNavigator() }) }
                    AsyncButton { id: deleteButton; type: "outlined"; text: "Delete"; pressAction: () => Modals.confirmDialogButtons(deleteButton, "Do you really want to delete this file?", () => Modals.popRootNavigator()) }
                    AsyncButton { id: formButton; type: "outlined"; text: "Form sheet"; pressAction: () => Modals.showModalSheet(formButton, [formSheet]) }
                    AsyncButton { id: modalButton; type: "outlined"; text: "Form modal"; pressAction: () => Modals.showFormModal(modalButton, formModal) }
                }
            }
        }
    }

    QtObject {
        id: menuEntries
        property var entries: [
            headerEntry,
            renameEntry,
            themeEntry,
            lockedEntry,
            shareEntry,
            dividerEntry,
            deleteEntry
        ]
        property MenuHeaderItem headerEntry: MenuHeaderItem { title: "Quarterly report.pdf"; subtitle: "Personal space" }
        property MenuButtonItem renameEntry: MenuButtonItem { icon: 0xEA98; label: "Rename"; tap: () => new Promise(r => busyTimer.start(r)) }
        property SelectableMenuEntry themeEntry: SelectableMenuEntry { label: "Pinned"; selected: true; tap: () => {} }
        property MenuButtonItem lockedEntry: MenuButtonItem { icon: 0xEAE2; label: "Move (no permission)"; disabled: true }
        property SheetPageMenuItem shareEntry: SheetPageMenuItem { icon: 0xEB21; label: "Share"; trailingValue: "Can edit"; page: sampleSheet }
        property MenuDividerItem dividerEntry: MenuDividerItem {}
        property SheetPageMenuItem deleteEntry: SheetPageMenuItem {
            icon: 0xEB41
            label: "Delete"
            destructive: true
            page: ({ component: deleteConfirmPage, properties: { title: "Delete", message: "Delete this file?", confirmLabel: "Delete", confirmColor: Theme.colors.danger, headerIcon: 0xEB41 } })
        }
    }

    // One cell of a Flow row: every cell takes the row's height and centres its element, so
    // elements of different heights share one middle line.
    component Middle: Item {
        default property alias content: box.data
        property real rowHeight: 40
        implicitWidth: box.width
        implicitHeight: Math.max(rowHeight, box.height)
        Item {
            id: box
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    component Section: ColumnLayout {
        property string title
        Layout.fillWidth: true
        spacing: 12
        AppText { text: parent.title; textStyle: Theme.text.heading16 }
    }
}
