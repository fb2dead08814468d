import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Settings

// The client's appearance and language. Both choices are stored at once and take effect at once;
// nothing goes to the server.
Item {
    id: page
    /// The texts of the current language.
    required property AppTexts texts
    /// The width the layout rule looks at (the window's by default).
    property real windowWidth: Window.width
    /// On wide windows each field stands in a box of its own width.
    readonly property bool boxed: !Theme.isTabletOrSmaller(page.windowWidth)

    objectName: "preferencesPage"

    AppPreferences { id: preferences }

    // The box of a field on a wide window.
    Component {
        id: fieldBox
        Item {
            id: box
            property Item child: null
            implicitWidth: 220
            implicitHeight: box.child ? box.child.implicitHeight : 0
            onChildChanged: {
                if (box.child) {
                    box.child.parent = box
                    box.child.anchors.fill = box
                }
            }
        }
    }

    ColumnLayout {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        anchors { leftMargin: 24; rightMargin: 24; topMargin: 12 }
        height: 400 - 24
        spacing: 16

        ConditionalWrapper {
            objectName: "appearanceWrapper"
            Layout.fillWidth: !page.boxed
            condition: page.boxed
            wrapper: fieldBox
            child: AppearanceField { texts: page.texts; preferences: preferences }
        }
        ConditionalWrapper {
            objectName: "languageWrapper"
            Layout.fillWidth: !page.boxed
            condition: page.boxed
            wrapper: fieldBox
            child: LanguageField { texts: page.texts; preferences: preferences }
        }
        Item { Layout.fillHeight: true }
    }
}
