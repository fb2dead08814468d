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
    Item {
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: onPremiseLink.implicitWidth + (footer.isOnPremise ? 6 + 8 : 0)
        implicitHeight: onPremiseLink.implicitHeight
        width: implicitWidth
        height: implicitHeight
        AppText {
            id: onPremiseLink
            objectName: "onPremiseLink"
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
        Rectangle {
            objectName: "onPremiseDot"
            visible: footer.isOnPremise
            x: onPremiseLink.width + 6
            anchors.verticalCenter: onPremiseLink.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: Theme.colors.statusSuccess
        }
    }
}
