import QtQuick
import QtQuick.Controls.Basic

// The application menu, drawn by the window above App's content. Its colours are a neutral dark
// grey that sits well above a light and a dark App alike (the window does not know App's theme).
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

    /// The update command was chosen.
    signal checkForUpdatesTriggered()
    /// The quit command was chosen, from the menu or by its keys.
    signal quitTriggered()

    readonly property color textColor: "#e8e9eb"
    readonly property color hoverColor: "#44474d"

    color: "#2b2d31"

    // An item of the menu in the strip's colours (an inline component does not see the strip's ids).
    component StripMenuItem: MenuItem {
        id: menuItem
        /// The item's key sequence as shown, right-aligned.
        property string shortcutText: ""
        height: 28
        leftPadding: 12
        rightPadding: 12
        contentItem: Item {
            implicitWidth: label.implicitWidth + keys.implicitWidth + 32
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: menuItem.text
                color: "#e8e9eb"
                font.pixelSize: 13
            }
            Text {
                id: keys
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: menuItem.shortcutText
                color: "#a9abb0"
                font.pixelSize: 12
            }
        }
        background: Rectangle {
            color: menuItem.highlighted ? "#44474d" : "transparent"
        }
    }

    MenuBar {
        id: bar
        objectName: "menuBar"
        height: strip.height
        background: Item {}

        // The strip never takes part in App's keyboard focus chain.
        delegate: MenuBarItem {
            id: barItem
            focusPolicy: Qt.NoFocus
            height: bar.height
            leftPadding: 10
            rightPadding: 10
            topPadding: 0
            bottomPadding: 0
            contentItem: Text {
                text: barItem.text
                color: strip.textColor
                font.pixelSize: 13
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                color: barItem.highlighted ? strip.hoverColor : "transparent"
            }
        }

        Menu {
            id: applicationMenu
            objectName: "applicationMenu"
            title: strip.title
            topPadding: 4
            bottomPadding: 4

            background: Rectangle {
                implicitWidth: 220
                color: strip.color
                border.color: "#4a4d54"
                radius: 4
            }

            StripMenuItem {
                objectName: "checkForUpdates"
                text: strip.checkForUpdatesText
                onTriggered: strip.checkForUpdatesTriggered()
            }
            MenuSeparator {
                contentItem: Rectangle {
                    implicitHeight: 1
                    color: "#4a4d54"
                }
            }
            StripMenuItem {
                objectName: "quit"
                text: strip.quitText
                shortcutText: strip.quitShortcutText
                onTriggered: strip.quitTriggered()
            }
        }
    }

    Shortcut {
        sequence: strip.quitSequence
        onActivated: strip.quitTriggered()
    }
}
