import QtQuick
import Dorvo.UiKit
import Dorvo.Shell
import Dorvo.Shell.Settings

// The language of the client's texts. It shows the language of the texts in effect, so it and
// its own label change at once when another language is chosen.
SelectField {
    id: field
    /// The texts of the current language.
    required property AppTexts texts
    /// The preferences written.
    property AppPreferences preferences: AppPreferences {}

    objectName: "languageField"
    label: field.texts.preferencesLanguage
    items: [
        { value: "de", text: field.texts.preferencesGerman },
        { value: "en", text: field.texts.preferencesEnglish }
    ]
    value: field.texts.localeName
    changed: code => {
        if (code)
            field.preferences.setLanguage(code)
    }
}
