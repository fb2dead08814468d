import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Desktop

// One centred line under the login column: privacy policy, terms, the on-premise configuration
// and, on an on-premise client, a small dot in the success colour.
Row {
    id: footer

    /// The texts of the current language.
    property AppTexts texts
    /// The client's privacy policy page.
    property string privacyPolicyUrl
    /// The client's terms page.
    property string termsUrl
    /// Shows the dot after the on-premise link.
    property bool isOnPremise: false

    /// The on-premise link was tapped.
    signal onPremiseConfigRequested()

    LinkSpan {
        objectName: "privacyLink"
        anchors.verticalCenter: parent.verticalCenter
        text: footer.texts?.loginPrivacyPolicy ?? ""
        url: footer.privacyPolicyUrl
    }
    LinkSeparator { anchors.verticalCenter: parent.verticalCenter }
    LinkSpan {
        objectName: "termsLink"
        anchors.verticalCenter: parent.verticalCenter
        text: footer.texts?.loginTerms ?? ""
        url: footer.termsUrl
    }
    LinkSeparator { anchors.verticalCenter: parent.verticalCenter }
    AppText {
        id: onPremiseLink
        objectName: "onPremiseLink"
        anchors.verticalCenter: parent.verticalCenter
        text: footer.texts?.loginOnPremiseConfig ?? ""
        textStyle: Theme.text.caption12Medium
        color: Theme.colors.textSecondary
        elide: Text.ElideNone
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: footer.onPremiseConfigRequested()
        }
    }
    Item {
        visible: footer.isOnPremise
        width: visible ? 14 : 0
        height: 8
        anchors.verticalCenter: parent.verticalCenter
        Rectangle {
            objectName: "onPremiseDot"
            x: 6
            width: 8
            height: 8
            radius: 4
            color: Theme.colors.statusSuccess
        }
    }
}
