import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Dorvo.UiKit.Base

// The multi-page modal: a bottom sheet up to 600 px window width, a 600-px dialog above. It holds
// a list of pages and shows one; pages are pushed and removed while it is open.
Popup {
    id: sheet

    /// The page items, first to last.
    property var pages: []
    /// Index of the page on screen.
    property int currentIndex: -1
    /// The page on screen.
    readonly property Item currentPage: currentIndex >= 0 && currentIndex < pages.length ? pages[currentIndex] : null
    /// The opener asked for the kit's modal theme again (page changes then never slide).
    property bool wrapContent: false
    /// Called with the result when the modal has closed.
    property var resolveClosed: null
    /// The result handed to `resolveClosed`.
    property var result: undefined
    /// Whether Escape, a press outside and (on a bottom sheet) a drag close the modal; otherwise
    /// only its pages' own code does.
    property bool dismissible: true
    readonly property real windowWidth: parent ? parent.width : 0
    readonly property real windowHeight: parent ? parent.height : 0
    /// How the modal shows at this width.
    readonly property var modalType: Theme.modalTypeFor(windowWidth)
    readonly property bool bottomSheet: modalType.bottomSheet

    /// Emitted once the modal is closed and about to be destroyed.
    signal closedForGood()

    /// Builds a page (Component, {component, properties}, or a function returning either) and
    /// makes it the current page.
    function pushPage(entry) {
        let s = typeof entry === "function" ? entry(sheet) : entry
        const component = s.component ?? s
        const properties = Object.assign({}, s.properties ?? {})
        properties.sheet = sheet
        properties.pageIndex = pages.length
        const page = component.createObject(pageHost, properties)
        if (!page) {
            console.warn("ModalSheet: the page could not be built:", component.errorString())
            return null
        }
        const list = pages.slice()
        list.push(page)
        pages = list
        currentIndex = list.length - 1
        return page
    }

    /// Removes the last page; when it was on screen, the one before shows. One page: nothing.
    function back() {
        if (pages.length <= 1)
            return
        const list = pages.slice()
        const last = list.pop()
        const wasCurrent = currentIndex === pages.length - 1
        pages = list
        if (wasCurrent || currentIndex >= list.length)
            currentIndex = list.length - 1
        last.destroy()
    }

    /// Closes the whole modal with a result.
    function closeWith(value) {
        result = value
        close()
    }

    parent: T.Overlay.overlay
    modal: true
    dim: true
    padding: 0
    focus: true
    closePolicy: dismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose
    width: bottomSheet ? windowWidth : Math.min(modalType.dialogWidth, windowWidth - 32)
    height: Math.min(pageHost.implicitHeight, bottomSheet ? windowHeight * 0.9 : windowHeight - 64)
    x: bottomSheet ? 0 : (windowWidth - width) / 2
    y: bottomSheet ? windowHeight - height + dragOffset : (windowHeight - height) / 2
    property real dragOffset: 0

    // Black at 54 %, the modal barrier of the platform's dialogs: a lighter scrim left a dark
    // page about as dark as the sheet on it.
    T.Overlay.modal: Rectangle { objectName: "sheetScrim"; color: "#8a000000" }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: sheet.bottomSheet ? 1 : 0; to: 1; duration: sheet.modalType.inMs; easing.type: Easing.OutCubic }
        NumberAnimation { property: "dragOffset"; from: sheet.bottomSheet ? sheet.height : 0; to: 0; duration: sheet.modalType.inMs; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: sheet.bottomSheet ? 1 : 0.96; to: 1; duration: sheet.modalType.inMs; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: sheet.bottomSheet ? 1 : 0; duration: sheet.modalType.outMs; easing.type: Easing.InCubic }
        NumberAnimation { property: "dragOffset"; to: sheet.bottomSheet ? sheet.height : 0; duration: sheet.modalType.outMs; easing.type: Easing.InCubic }
    }

    background: Item {
        id: sheetBackground
        readonly property bool filled: !(sheet.currentPage && sheet.currentPage.transparentBackground)
        // A 1 px edge in the divider colour, as the popup menus have: in the dark theme the
        // sheet's surface alone hardly differs from the dimmed page around it.
        Rectangle {
            objectName: "sheetSurface"
            anchors.fill: parent
            radius: sheet.modalType.radius
            color: sheetBackground.filled ? Theme.colors.surface : "transparent"
            border.width: sheetBackground.filled ? 1 : 0
            border.color: Theme.colors.outline
        }
        // The bottom sheet keeps its bottom corners square (its edge runs on down the sides).
        Rectangle {
            visible: sheet.bottomSheet && sheetBackground.filled
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: sheet.modalType.radius
            color: Theme.colors.surface
            Rectangle { anchors { left: parent.left; top: parent.top; bottom: parent.bottom } width: 1; color: Theme.colors.outline }
            Rectangle { anchors { right: parent.right; top: parent.top; bottom: parent.bottom } width: 1; color: Theme.colors.outline }
        }
    }

    contentItem: Item {
        id: pageHost
        clip: true
        implicitHeight: sheet.currentPage ? sheet.currentPage.implicitHeight : 0
        // Drag down to close the bottom sheet (fling 700 px/s or past half its height).
        DragHandler {
            target: null
            enabled: sheet.dismissible && sheet.bottomSheet && sheet.modalType.dragToClose
            yAxis.enabled: true
            xAxis.enabled: false
            grabPermissions: PointerHandler.CanTakeOverFromAnything
            onTranslationChanged: sheet.dragOffset = Math.max(0, translation.y)
            onActiveChanged: {
                if (active)
                    return
                const velocity = centroid.velocity.y
                if (velocity > sheet.modalType.minFlingVelocity
                        || sheet.dragOffset > sheet.height * sheet.modalType.closeThreshold)
                    sheet.close()
                else
                    sheet.dragOffset = 0
            }
        }
    }

    onCurrentPageChanged: {
        for (const page of pages) {
            page.visible = page === currentPage
            page.width = Qt.binding(() => pageHost.width)
            page.height = Qt.binding(() => pageHost.height)
        }
        if (currentPage)
            currentPage.forceActiveFocus()
    }

    onClosed: {
        const resolve = resolveClosed
        resolveClosed = null
        closedForGood()
        if (resolve)
            resolve(result)
        sheet.destroy()
    }
}
