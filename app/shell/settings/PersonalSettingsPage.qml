import QtQuick
import QtQuick.Templates as T
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Settings

// The signed-in user's account: name, e-mail address and password, and the groups and teamspaces
// the user belongs to.
Item {
    id: page
    /// The texts of the current language.
    required property AppTexts texts
    /// The width the tiles' layout rule looks at (the window's by default).
    property real windowWidth: Window.width
    /// The session the page shows.
    property alias account: session

    AccountSession { id: session }
    UserGroupsHandle { id: groups }
    SpacesHandle { id: spaces }

    /// Opens the change-name sheet.
    function openChangeName() {
        return Modals.showModalSheet(page, [{
            component: changeNameComponent,
            properties: { texts: page.texts, account: session }
        }])
    }

    Component { id: changeNameComponent; ChangeNameSheet {} }

    AppText {
        objectName: "noUserDetails"
        visible: !session.signedIn
        anchors.centerIn: parent
        text: page.texts.settingsNoUserDetails
        textStyle: Theme.text.body14
    }

    Flickable {
        id: flick
        visible: session.signedIn
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        T.ScrollBar.vertical: KitScrollBar { policy: T.ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            width: Math.min(1000, flick.width - 48)
            x: (flick.width - width) / 2
            y: 24
            spacing: 24

            SettingsSectionTile {
                objectName: "nameTile"
                Layout.fillWidth: true
                windowWidth: page.windowWidth
                title: page.texts.settingsName
                bodyText: session.displayName
                actionLabel: page.texts.settingsChangeName
                action: () => page.openChangeName()
            }
            SettingsSectionTile {
                objectName: "emailTile"
                Layout.fillWidth: true
                windowWidth: page.windowWidth
                title: page.texts.settingsEmail
                bodyText: session.email
                showAction: false
            }
            SettingsSectionTile {
                objectName: "passwordTile"
                Layout.fillWidth: true
                windowWidth: page.windowWidth
                title: page.texts.settingsPassword
                bodyText: "••••••••••••••••••••"
                actionLabel: page.texts.settingsChangePassword
                action: () => session.openPasswordChange(page.texts, page)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 16
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Theme.colors.outline
                }
                AppText {
                    text: page.texts.settingsMemberOf
                    textStyle: Theme.text.heading16
                    color: Theme.colors.textPrimary
                }
                MembershipSection {
                    objectName: "groupsSection"
                    Layout.fillWidth: true
                    title: page.texts.settingsGroups
                    notifier: groups.notifier
                    emptyText: page.texts.settingsNoGroups
                    errorText: page.texts.settingsUnknownError
                }
                MembershipSection {
                    objectName: "teamspacesSection"
                    Layout.fillWidth: true
                    title: page.texts.settingsTeamspaces
                    notifier: spaces.notifier
                    emptyText: page.texts.settingsNoTeamspaces
                    errorText: page.texts.settingsUnknownError
                }
            }
        }
    }
}
