import QtQuick

// The application menu, drawn by the window above App's content. Its colours are a neutral dark
// grey that sits well above a light and a dark App alike (the window does not know App's theme).
// Plain Qt Quick rather than a Controls menu bar: the strip is built at every start, and the
// menu bar's types, built up front with their menu, cost about a megabyte.
Rectangle {
    id: strip

    /// The menu's title, the application's name.
    required property string title
    /// Text of the update command.
    required property string checkForUpdatesText
    /// Text of the quit command, its keys (portable form) and the keys as shown.
    required property string quitText
    required property string quitSequence
    required property string quitShortcutText

    /// True while the application menu is open.
    property bool menuOpen: false

    /// The update command was chosen.
    signal checkForUpdatesTriggered()
    /// The quit command was chosen, from the menu or by its keys.
    signal quitTriggered()

    readonly property color textColor: "#e8e9eb"
    readonly property color hoverColor: "#44474d"
    readonly property color borderColor: "#4a4d54"

    color: "#2b2d31"

    // An entry of the menu in the strip's colours (an inline component does not see the strip's ids).
    component StripMenuItem: Rectangle {
        id: menuItem
        /// The entry's text.
        property string text: ""
        /// The entry's key sequence as shown, right-aligned.
        property string shortcutText: ""
        /// The entry was chosen.
        signal triggered()

        implicitWidth: label.implicitWidth + keys.implicitWidth + 56
        height: 28
        color: hover.hovered ? "#44474d" : "transparent"

        Text {
            id: label
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            text: menuItem.text
            color: "#e8e9eb"
            font.pixelSize: 13
        }
        Text {
            id: keys
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: menuItem.shortcutText
            color: "#a9abb0"
            font.pixelSize: 12
        }
        HoverHandler { id: hover }
        TapHandler { onTapped: menuItem.triggered() }
    }

    // The menu's title at the strip's left end: a press opens the menu or closes it.
    Rectangle {
        objectName: "menuTitle"
        width: titleText.implicitWidth + 20
        height: strip.height
        color: strip.menuOpen || titleHover.hovered ? strip.hoverColor : "transparent"
        Text {
            id: titleText
            anchors.centerIn: parent
            text: strip.title
            color: strip.textColor
            font.pixelSize: 13
        }
        HoverHandler { id: titleHover }
        TapHandler { onTapped: strip.menuOpen = !strip.menuOpen }
    }

    // While the menu is open, a press anywhere else in the window closes it and goes no further,
    // as with any menu. The menu and this layer lie over App's content, beside the strip.
    MouseArea {
        parent: strip.parent
        anchors.fill: parent
        z: 1000
        visible: strip.menuOpen
        acceptedButtons: Qt.AllButtons
        onPressed: strip.menuOpen = false
    }

    Rectangle {
        objectName: "applicationMenu"
        parent: strip.parent
        z: 1001
        visible: strip.menuOpen
        y: strip.height
        width: Math.max(220, updateEntry.implicitWidth, quitEntry.implicitWidth)
        height: entries.implicitHeight + 8
        color: strip.color
        border.color: strip.borderColor
        radius: 4

        Column {
            id: entries
            // Inside the border, which a highlighted entry would otherwise cover.
            x: 1
            y: 4
            width: parent.width - 2

            StripMenuItem {
                id: updateEntry
                objectName: "checkForUpdates"
                width: parent.width
                text: strip.checkForUpdatesText
                onTriggered: {
                    strip.menuOpen = false
                    strip.checkForUpdatesTriggered()
                }
            }
            Item {
                width: parent.width
                height: 9
                Rectangle {
                    y: 4
                    width: parent.width
                    height: 1
                    color: strip.borderColor
                }
            }
            StripMenuItem {
                id: quitEntry
                objectName: "quit"
                width: parent.width
                text: strip.quitText
                shortcutText: strip.quitShortcutText
                onTriggered: {
                    strip.menuOpen = false
                    strip.quitTriggered()
                }
            }
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: strip.menuOpen
        onActivated: strip.menuOpen = false
    }
    Shortcut {
        sequence: strip.quitSequence
        onActivated: strip.quitTriggered()
    }
}
