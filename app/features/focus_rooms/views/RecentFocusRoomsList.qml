import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Routing
import Dorvo.FocusRooms.Views

// The focus rooms used last, newest first: a tap opens a new chat in the room. Nothing while
// the rooms load for the first time (the previous ones stay during a reload); the load-error
// view with a retry when they cannot be loaded.
Item {
    id: root

    /// The highlighted room's id, or empty.
    property string selectedId: ""
    /// How many rooms the list shows.
    property int count: 2
    /// The texts of the current language.
    property AppTexts texts: null
    /// The rooms shown, as {id, title}.
    readonly property var rooms: recent.notifier ? recent.notifier.rooms : []
    readonly property bool narrow: Theme.isTabletOrSmaller(root.Window.width)

    /// A room was tapped (after the chat of the room was opened).
    signal roomTapped(string roomId)

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    clip: true

    Behavior on implicitHeight { NumberAnimation { duration: 250; easing.type: Easing.InOutCubic } }

    RecentFocusRoomsHandle {
        id: recent
        count: root.count
    }
    AppNavigation { id: navigation }

    ColumnLayout {
        id: column
        width: root.width
        spacing: 2

        // Created only on a failure: the view reports any error it is given.
        Loader {
            objectName: "recentRoomsError"
            Layout.fillWidth: true
            active: recent.notifier !== null && recent.notifier.hasError && !recent.notifier.loading
            visible: active
            // qmllint disable unqualified
            sourceComponent: LoadErrorView {
                error: recent.notifier ? recent.notifier.errorMessage : ""
                retryAction: () => recent.notifier.reloadRooms()
            }
            // qmllint enable unqualified
        }

        // The rows sit in a Column, not directly in the layout: on Qt 6.4 a layout can read a
        // delegate its Repeater has just destroyed, when the model changes while it lays out.
        Column {
            Layout.fillWidth: true
            visible: roomRows.count > 0
            spacing: column.spacing
            // qmllint disable unqualified
            Repeater {
                id: roomRows
                model: root.rooms
                delegate: Rectangle {
                    id: item
                    required property var modelData
                    required property int index
                    objectName: "recentRoom_" + item.modelData.id
                    readonly property bool selected: item.modelData.id === root.selectedId
                    width: root.narrow ? root.width : Math.min(root.width, row.implicitWidth + 16)
                    implicitHeight: Math.max(32, row.implicitHeight + 8)
                    radius: 8
                    color: item.selected ? Theme.colors.primaryTint
                           : area.containsMouse ? Theme.colors.surfaceSubtle : "transparent"
                    Behavior on color { ColorAnimation { duration: 200 } }

                    // Fades in and slides up (and in from the left on wide windows), one after the other.
                    opacity: 0
                    transform: Translate { id: shift; y: item.height * 0.3; x: root.narrow ? 0 : -item.width * 0.5 }
                    Component.onCompleted: entrance.start()
                    SequentialAnimation {
                        id: entrance
                        PauseAnimation { duration: item.index * 25 }
                        ParallelAnimation {
                            NumberAnimation { target: item; property: "opacity"; to: 1; duration: 250; easing.type: Easing.OutCubic }
                            NumberAnimation { target: shift; property: "y"; to: 0; duration: 250; easing.type: Easing.OutCubic }
                            NumberAnimation { target: shift; property: "x"; to: 0; duration: 250; easing.type: Easing.InOutCubic }
                        }
                    }

                    RowLayout {
                        id: row
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 8
                        InitialsAvatar {
                            Layout.alignment: Qt.AlignVCenter
                            name: item.modelData.title
                            avatarRadius: 10
                        }
                        AppText {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter
                            text: item.modelData.title
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            textStyle: Theme.text.body14Medium
                        }
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            navigation.goToFocusRoomChat(item.modelData.id)
                            root.roomTapped(item.modelData.id)
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
