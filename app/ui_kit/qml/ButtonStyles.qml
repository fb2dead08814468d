pragma Singleton
import QtQuick
import Dorvo.UiKit.Base

// The button styles of dialogs and pages, and the compact style; plain objects AsyncButton reads.
QtObject {
    /// Filled: background (default inverseSurface) with foreground (default background).
    function filledDialogButtonStyle(background, foreground) {
        return {
            filled: true,
            background: background ?? Theme.colors.inverseSurface,
            foreground: foreground ?? Theme.colors.background,
            border: "transparent",
            borderWidth: 0,
            disabledBackground: Theme.colors.disabledBackground,
            disabledForeground: Theme.colors.textDisabled,
            disabledBorder: "transparent",
            radius: 8,
            horizontalPadding: 12,
            verticalPadding: 6,
            textStyle: Theme.text.label12
        }
    }
    /// Outlined: transparent with a 2-px inverseSurface border, foreground default textPrimary.
    function outlinedDialogButtonStyle(foreground) {
        return {
            filled: false,
            background: "transparent",
            foreground: foreground ?? Theme.colors.textPrimary,
            border: Theme.colors.inverseSurface,
            borderWidth: 2,
            disabledBackground: Theme.colors.disabledBackground,
            disabledForeground: Theme.colors.textDisabled,
            disabledBorder: Theme.colors.disabledBackground,
            radius: 8,
            horizontalPadding: 12,
            verticalPadding: 6,
            textStyle: Theme.text.label12
        }
    }
    /// Text button: no background or border.
    function textButtonStyle(foreground) {
        return {
            filled: false,
            background: "transparent",
            foreground: foreground ?? Theme.colors.textPrimary,
            border: "transparent",
            borderWidth: 0,
            disabledBackground: "transparent",
            disabledForeground: Theme.colors.textDisabled,
            disabledBorder: "transparent",
            radius: 8,
            horizontalPadding: 12,
            verticalPadding: 6,
            textStyle: Theme.text.body14Medium
        }
    }
    /// The small style: 6 px padding on every side and the small label text.
    function compactButtonStyle(base) {
        const style = Object.assign({}, base ?? filledDialogButtonStyle())
        style.horizontalPadding = 6
        style.verticalPadding = 6
        style.textStyle = Theme.text.label12
        return style
    }
}
