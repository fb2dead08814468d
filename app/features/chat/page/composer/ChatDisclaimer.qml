import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Desktop

// The line under the input box: that answers need checking, and the privacy-policy link. The
// address comes from the remote configuration, so it opens only as a web or mail link, and a
// link that cannot be opened shows nothing.
Text {
    id: root

    /// The short text of narrow windows.
    property bool narrow: false
    /// The privacy-policy address as configured.
    property string privacyPolicyUrl: ""
    /// The texts of the current language.
    property AppTexts texts: null

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    objectName: "chatDisclaimer"
    textFormat: Text.StyledText
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignHCenter
    font.family: Theme.fontFamily
    font.pixelSize: Theme.text.caption12.size
    font.weight: Theme.text.caption12.weight
    color: Theme.colors.textSecondary
    linkColor: Theme.colors.textSecondary
    text: !texts ? "" : escaped(narrow ? texts.composerDisclaimerShort : texts.composerDisclaimerLong)
          + " <a href=\"privacy-policy\">" + escaped(texts.composerPrivacyPolicy) + "</a>"

    onLinkActivated: Desktop.openLink(root.privacyPolicyUrl)

    HoverHandler {
        cursorShape: root.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
