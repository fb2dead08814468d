import QtQuick
import QtQuick.Layouts
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Chat.Answer.Entries

// The sheet page that lists an answer's sources on narrow windows (see SourcesUsedButton). A file
// of its own, so that the sheet's views are compiled only when a sheet opens.
SheetPage {
    id: page

    /// The sources' view models.
    property var views: []
    /// The texts of the current language.
    property AppTexts texts: null
    /// Runs the sources' actions.
    property SourceActionRunner actions: null

    title: page.texts ? page.texts.sourcesTitle : ""

    SourceList {
        Layout.fillWidth: true
        views: page.views
        actions: page.actions
    }
}
