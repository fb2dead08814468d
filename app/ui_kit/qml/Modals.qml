pragma Singleton
import QtQuick
import Dorvo.UiKit.Base

// The multi-page modal sheet's entry points: open a sheet with pages, push a page onto the open
// one, go back or close, the root navigator (the stack of open modals), and the action menus.
QtObject {
    id: root

    /// Open modals, bottom first; the last one is on top.
    property var openSheets: []

    // The views the entry points build, by file name, compiled on first use: a client that opens
    // no sheet and no menu never loads them. They reach this singleton through their folder, not
    // through an import of the module, so loading them never waits on it.
    property var _views: ({})

    /// The component of this folder's view `name` ("ModalSheet", "ConfirmPage", ...).
    function viewComponent(name) {
        let component = root._views[name]
        if (!component) {
            component = Qt.createComponent(Qt.resolvedUrl(name + ".qml"))
            if (component.status === Component.Error)
                console.error("Modals: " + component.errorString())
            root._views[name] = component
        }
        return component
    }
    /// The confirmation page that showConfirmSheet opens, for menus that push it themselves.
    function confirmPageComponent() {
        return root.viewComponent("ConfirmPage")
    }

    /// The modal sheet around `context` (an item inside one of its pages), or null.
    function sheetOf(context) {
        for (let item = context; item; item = item.parent) {
            if (item.isSheetPage === true && item.sheet)
                return item.sheet
        }
        return null
    }

    /// Opens a modal with the pages (components, or functions that return one) built for it;
    /// options: wrapContent, dismissible (false: no Escape, press outside or drag closes it).
    /// Returns a promise that resolves with the value the modal was closed with.
    function showModalSheet(context, pages, options) {
        const host = KitUtils.windowContentItem(context)
        if (!host)
            return Promise.reject(new Error("showModalSheet: the context is not in a window"))
        const sheet = root.viewComponent("ModalSheet").createObject(host, {
            wrapContent: options?.wrapContent ?? false,
            dismissible: options?.dismissible ?? true
        })
        const list = openSheets.slice()
        list.push(sheet)
        openSheets = list
        const closed = new Promise(resolve => { sheet.resolveClosed = resolve })
        sheet.closedForGood.connect(() => {
            openSheets = openSheets.filter(s => s !== sheet)
        })
        for (const page of pages)
            sheet.pushPage(page)
        sheet.open()
        return closed
    }

    /// Pushes the page onto the modal around `context`, or opens a new modal with it.
    /// Completes once the page is shown; it does not wait for the modal to close.
    function showActionSheet(context, page) {
        const sheet = sheetOf(context)
        if (sheet) {
            sheet.pushPage(page)
            return Promise.resolve()
        }
        showModalSheet(context, [page])
        return Promise.resolve()
    }

    /// Goes back one page when the modal around `context` is past its first page, else closes
    /// the topmost modal.
    function closeTopModal(context) {
        const sheet = sheetOf(context)
        if (sheet && sheet.currentIndex !== 0) {
            sheet.back()
            return
        }
        popRootNavigator()
    }

    /// Closes the topmost modal as a whole (with `value` as its result).
    function popRootNavigator(value) {
        if (openSheets.length === 0)
            return false
        openSheets[openSheets.length - 1].closeWith(value)
        return true
    }

    /// Shows menu entries: as a popup at `anchor` (a point in window coordinates) or, without
    /// one, as an "Actions" page of the modal sheet. options: expansion ("auto"|"forceLeft"),
    /// separateModal, constraints {minWidth, maxWidth, minHeight, maxHeight}, title.
    function showActionMenu(context, entries, anchor, options) {
        const opts = options ?? {}
        if (anchor === undefined || anchor === null) {
            const builder = {
                component: root.viewComponent("ActionsPage"),
                properties: { entries: entries, title: opts.title ?? KitTexts.texts.actions }
            }
            if (opts.separateModal)
                return showModalSheet(context, [builder])
            return showActionSheet(context, builder)
        }
        const host = KitUtils.windowContentItem(context)
        const popup = root.viewComponent("ActionPopupMenu").createObject(host, {
            entries: entries,
            anchor: anchor,
            expansion: opts.expansion ?? "auto",
            maxMenuWidth: opts.constraints?.maxWidth ?? 600,
            minMenuWidth: opts.constraints?.minWidth ?? 0,
            maxMenuHeight: opts.constraints?.maxHeight ?? Infinity
        })
        const closed = new Promise(resolve => { popup.resolveClosed = resolve })
        popup.open()
        return closed
    }

    /// Opens a tabbed form modal (FormModal component) in a new modal; without a tab controller
    /// of its own it gets a default one. Resolves when the modal closes.
    function showFormModal(context, component, properties) {
        const props = Object.assign({}, properties ?? {})
        if (!props.tabController)
            props.wrappedInDefaultController = true
        return showModalSheet(context, [{ component: component, properties: props }],
                              { wrapContent: props.contentWrapper ?? false })
    }

    /// A confirmation page: options {message, confirmAction, title, headerIcon, headerIconColor,
    /// cancelLabel, confirmLabel, confirmColor}. Pushed onto the open modal or opened in a new one.
    function showConfirmSheet(context, options) {
        return showActionSheet(context, { component: root.confirmPageComponent(), properties: options })
    }

    /// The confirmation of a destructive action: "Delete" title and button in danger, trash icon.
    function confirmDialogButtons(context, message, confirmAction) {
        return showConfirmSheet(context, {
            message: message,
            confirmAction: confirmAction,
            title: KitTexts.texts["delete"],
            confirmLabel: KitTexts.texts["delete"],
            confirmColor: Theme.colors.danger,
            headerIcon: 0xEB41,
            headerIconColor: Theme.colors.danger
        })
    }
}
