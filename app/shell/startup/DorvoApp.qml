import QtQuick
import Dorvo.UiKit
import Dorvo.Shell.Desktop
import Dorvo.Shell.Navigation
import Dorvo.Shell.Routing
import Dorvo.Shell.Startup

// The root view: the routed application with the theme mode, the language and the texts of the
// settings. Around every page, from the outside in: the toasts' overlay, the responsive
// breakpoints, the form validation messages (installed with the texts), the clamped text scale
// and the menu bar's channel.
Item {
    id: app
    objectName: "dorvoApp"

    /// "dorvo AI".
    readonly property string title: rootState.title
    /// The languages the client shows, in order: "de", "en".
    readonly property var supportedLocales: rootState.supportedLocales
    /// The shown language's code.
    readonly property string localeName: rootState.localeName
    /// The current responsive breakpoint: "MOBILE", "TABLET" or "DESKTOP".
    readonly property string breakpoint: rootState.breakpoint
    /// The text scale every text style is shown at.
    readonly property real textScale: rootState.textScale
    /// The one primary scroll controller of the root view.
    readonly property ScrollController primaryScrollController: rootState.primaryScrollController
    /// The app's router and go operations.
    readonly property AppNavigation navigation: appNavigation
    /// The router's view.
    readonly property AppRouterView routerView: appRouterView

    RootViewState {
        id: rootState
        windowWidth: app.width
    }

    // The theme mode and the text scale reach every view through the kit's theme.
    Binding {
        target: Theme
        property: "mode"
        value: rootState.themeMode
    }
    Binding {
        target: Theme
        property: "textScale"
        value: rootState.textScale
    }

    AppNavigation {
        id: appNavigation
        windowWidth: app.width
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.colors.background
    }

    MenuBarChannelHost {
        anchors.fill: parent

        AppRouterView {
            id: appRouterView
            anchors.fill: parent
            router: appNavigation.router
            texts: rootState.texts
        }
    }

    ToastLayer {}
}
