import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Settings

// The appearance of the client: follow the system, light or dark. It shows the stored theme mode
// and follows every change of it, whoever writes it.
SelectField {
    id: field
    /// The texts of the current language.
    required property AppTexts texts
    /// The preferences shown and written.
    property AppPreferences preferences: AppPreferences {}

    objectName: "appearanceField"
    label: field.texts.preferencesAppearance
    items: [
        { value: "system", text: field.texts.preferencesSystem + " (" + field.texts.preferencesDefault + ")" },
        { value: "light", text: field.texts.preferencesLight },
        { value: "dark", text: field.texts.preferencesDark }
    ]
    value: field.preferences.themeMode
    changed: mode => {
        if (mode)
            field.preferences.setThemeMode(mode)
    }
}
