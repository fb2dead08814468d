import QtQuick
import Dorvo.Shell
import Dorvo.Shell.Desktop
import Dorvo.Knowledge.Preview

// Runs a source's action: "View file" opens the cited file, "Open website" the website's address
// in the default browser (only web links; a refused or failed one shows the error toast).
Item {
    id: root

    /// The texts of the current language.
    property AppTexts texts: null
    /// Narrow layout, for the cited file's viewer.
    property alias compact: opener.compact
    /// The last action run, for views and tests: {kind, target}.
    property var lastRun: null
    /// Opens a web address outside the app (the default browser).
    property var openUrl: url => Desktop.openUrlExternally(url, root.texts ? root.texts.couldNotOpenUrl : "", root)
    /// The cited file's viewer.
    readonly property alias fileOpener: opener

    CitedFileOpener { id: opener; texts: root.texts }

    /// Runs the action of the view model `view` (see ChatSourceViewModel's map).
    function run(view) {
        if (!view || view.actionKind === "")
            return
        root.lastRun = { kind: view.actionKind, target: view.actionTarget }
        if (view.actionKind === "viewFile")
            opener.open(view.actionTarget)
        else if (view.actionKind === "openWebsite")
            root.openUrl(view.actionTarget)
    }

    /// Opens a website's address (a source's link, a web-search result).
    function openWebsite(url) {
        root.lastRun = { kind: "openWebsite", target: url }
        root.openUrl(url)
    }
}
