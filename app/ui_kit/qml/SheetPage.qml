import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Dorvo.UiKit.Base

// One page of the modal sheet: header, the scrolling body with the standard padding, and the
// sticky action bar. The body's children are laid out in a column.
FocusScope {
    id: page

    /// Marks the item as a sheet page (the modal lookup walks up to it).
    readonly property bool isSheetPage: true
    /// The modal that shows the page (set by the modal).
    property var sheet: null
    /// Position of the page in its modal.
    property int pageIndex: 0
    /// Header text.
    property string title
    /// Element before the title.
    property Component headerLeading: null
    /// Elements that replace the close button.
    property Component headerTrailing: null
    /// Whether the page has the header row.
    property bool showHeader: true
    /// Extra content below the header in the top bar (the form modal's tab bar).
    property Component topBarExtra: null
    /// Height of the top bar: 65, or 82 with a tab bar.
    property real navigationBarHeight: topBarExtra ? 82 : 65
    /// Buttons of the sticky action bar; no bar when empty.
    property list<Item> actions
    /// Stack the buttons at full width on mobile.
    property bool stackActionsOnMobile: false
    /// No horizontal padding around the body.
    property bool edgeToEdge: false
    /// {left, top, right, bottom}; replaces the computed padding when given.
    property var padding: undefined
    /// Scroll the focused field above the action bar.
    property bool keepFocusVisible: false
    /// Page without background (the wide confirmation page).
    property bool transparentBackground: false
    /// The body takes the keyboard focus when the page shows (so Enter works without a click).
    property bool bodyTakesFocus: false
    /// A key press inside the body that nothing below took.
    signal bodyKeyPressed(var event)
    /// The body is taller than its viewport.
    readonly property bool contentOverflows: flick.contentHeight > flick.height + 0.5
    readonly property bool hasActions: actions.length > 0
    readonly property var effectivePadding: padding !== undefined ? padding : KitUtils.sheetPagePadding(hasActions, edgeToEdge)
    /// The scroll view of the body.
    readonly property alias flickable: flick
    /// The column that holds the body's children.
    readonly property alias body: bodyColumn
    default property alias content: bodyColumn.data

    implicitHeight: (showHeader ? navigationBarHeight : 0) + bodyColumn.implicitHeight
                    + effectivePadding.top + effectivePadding.bottom
    implicitWidth: 600

    Column {
        id: topBar
        visible: page.showHeader
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: page.showHeader ? page.navigationBarHeight : 0
        SheetHeader {
            width: parent.width
            sheet: page.sheet
            title: page.title
            headerLeading: page.headerLeading
            trailing: page.headerTrailing
            height: 65
        }
        Loader {
            width: parent.width
            active: page.topBarExtra !== null
            sourceComponent: page.topBarExtra
        }
    }

    Flickable {
        id: flick
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom }
        contentWidth: width
        contentHeight: bodyColumn.implicitHeight + page.effectivePadding.top + page.effectivePadding.bottom
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: KitScrollBar { policy: T.ScrollBar.AsNeeded }

        // A scope of its own: a field of the body that asks for the focus gets it inside the body,
        // rather than competing with the body for the page's focus (and losing). Without such a
        // field the scope holds the focus itself; its keys then reach the page only when the body
        // is meant to take them.
        FocusScope {
            id: bodyScope
            x: page.effectivePadding.left
            y: page.effectivePadding.top
            width: flick.width - page.effectivePadding.left - page.effectivePadding.right
            height: bodyColumn.implicitHeight
            focus: true
            Keys.onPressed: event => {
                if (page.bodyTakesFocus || bodyScope.Window.activeFocusItem !== bodyScope)
                    page.bodyKeyPressed(event)
            }

            ColumnLayout {
                id: bodyColumn
                width: parent.width
                spacing: 0
            }
        }
    }

    FocusedFieldKeeper {
        container: page.keepFocusVisible ? bodyColumn : null
        bottomInset: page.hasActions ? 92 : 0
        quietPeriod: 500
    }

    SheetActionBar {
        id: actionBar
        visible: page.hasActions
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        actions: page.actions
        stackOnMobile: page.stackActionsOnMobile
        contentOverflows: page.contentOverflows
        fadeColor: Theme.colors.surfaceSubtle
        bottomRadius: page.sheet && !page.sheet.bottomSheet ? page.sheet.modalType.radius : 0
    }
}
