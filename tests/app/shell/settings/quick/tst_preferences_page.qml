import QtQuick
import QtQuick.Controls.Basic
import QtTest
import Dorvo.UiKit
import Dorvo.Shell.Settings
import Dorvo.Test.Settings

Item {
    id: host
    width: 1300
    height: 800

    SettingsBench { id: bench }

    Component {
        id: pageComponent
        PreferencesPage { anchors.fill: parent; texts: bench.texts; windowWidth: 1300 }
    }

    TestCase {
        name: "PreferencesPage"
        when: windowShown

        function findWhere(item, test) {
            if (!item)
                return null
            if (test(item))
                return item
            const children = item.children || []
            for (let i = 0; i < children.length; ++i) {
                const found = findWhere(children[i], test)
                if (found)
                    return found
            }
            return null
        }

        function findByName(item, name) {
            return findWhere(item, candidate => candidate.objectName === name)
        }

        // True once no item under `item` waits for its layout (views lay out on the next frame).
        function polished(item) {
            if (!item)
                return true
            if (isPolishScheduled(item))
                return false
            const children = item.children || []
            for (let i = 0; i < children.length; ++i) {
                if (!polished(children[i]))
                    return false
            }
            return true
        }

        // The page over preferences that hold `stored` (key → value; nothing else is stored).
        function showPage(stored) {
            bench.start(Object.assign({ role: "USER" }, stored || {}))
            const page = createTemporaryObject(pageComponent, host)
            verify(page)
            tryVerify(() => polished(page))
            return page
        }

        function combo(field) {
            return findWhere(field, item => item instanceof ComboBox)
        }

        function label(field) {
            return field.children[0].text
        }

        // Picks the option at `index` as the user's click does.
        function choose(field, index) {
            combo(field).activated(index)
        }

        function test_nothingStoredShowsTheDefaults_data() {
            return [
                { tag: "nothing stored", stored: {}, appearance: "System (Standard)", language: "Deutsch",
                  languageLabel: "Sprache", appearanceLabel: "Darstellung" },
                { tag: "an unknown theme mode", stored: { themeMode: "sepia", language: "en" },
                  appearance: "System (Default)", language: "English", languageLabel: "Language",
                  appearanceLabel: "Appearance" },
                { tag: "dark in English", stored: { themeMode: "dark", language: "en" }, appearance: "Dark",
                  language: "English", languageLabel: "Language", appearanceLabel: "Appearance" },
                { tag: "light in German", stored: { themeMode: "light", language: "de" }, appearance: "Hell",
                  language: "Deutsch", languageLabel: "Sprache", appearanceLabel: "Darstellung" }
            ]
        }

        function test_nothingStoredShowsTheDefaults(data) {
            const page = showPage(data.stored)
            const appearance = findByName(page, "appearanceField")
            const language = findByName(page, "languageField")
            compare(combo(appearance).displayText, data.appearance)
            compare(combo(language).displayText, data.language)
            compare(label(appearance), data.appearanceLabel)
            compare(label(language), data.languageLabel)
            // The options in their order.
            compare(appearance.items.map(item => item.value), ["system", "light", "dark"])
            compare(language.items.map(item => item.value), ["de", "en"])
            compare(language.items.map(item => item.text), ["Deutsch", "English"])
        }

        function test_choosingEnglishChangesTheLabelAtOnce() {
            const page = showPage()
            const language = findByName(page, "languageField")
            compare(label(language), "Sprache")
            choose(language, 1)
            compare(bench.storedPreference("language"), "en")
            // The texts follow the stored language on the next turn, and the field with them.
            tryCompare(language.children[0], "text", "Language")
            compare(combo(language).displayText, "English")
            compare(label(findByName(page, "appearanceField")), "Appearance")
            compare(combo(findByName(page, "appearanceField")).displayText, "System (Default)")
            // The theme mode was left alone.
            compare(bench.storedPreference("themeMode"), undefined)
        }

        function test_choosingAThemeModeStoresItsName_data() {
            return [
                { tag: "light", index: 1, stored: "light", shown: "Light" },
                { tag: "dark", index: 2, stored: "dark", shown: "Dark" },
                { tag: "system", index: 0, stored: "system", shown: "System (Default)" }
            ]
        }

        function test_choosingAThemeModeStoresItsName(data) {
            const page = showPage({ language: "en", themeMode: data.index === 0 ? "dark" : "system" })
            const appearance = findByName(page, "appearanceField")
            choose(appearance, data.index)
            compare(bench.storedPreference("themeMode"), data.stored)
            compare(combo(appearance).displayText, data.shown)
            compare(bench.storedPreference("language"), "en")
        }

        function test_languageAndThemeChangedTogether() {
            const page = showPage({ themeMode: "light" })
            const appearance = findByName(page, "appearanceField")
            const language = findByName(page, "languageField")
            compare(combo(appearance).displayText, "Hell")
            choose(appearance, 2)
            choose(language, 1)
            compare(bench.storedPreference("themeMode"), "dark")
            compare(bench.storedPreference("language"), "en")
            tryCompare(combo(appearance), "displayText", "Dark")
            compare(label(appearance), "Appearance")
            // The box's own index follows the value over the new options too.
            compare(combo(appearance).currentIndex, 2)
            compare(combo(language).displayText, "English")
            // And back, the other way round.
            choose(language, 0)
            choose(appearance, 0)
            tryCompare(combo(appearance), "displayText", "System (Standard)")
            compare(bench.storedPreference("themeMode"), "system")
            compare(bench.storedPreference("language"), "de")
        }

        function test_aThemeModeWrittenElsewhereShowsAtOnce() {
            const page = showPage({ language: "en" })
            bench.storePreference("themeMode", "dark")
            compare(combo(findByName(page, "appearanceField")).displayText, "Dark")
        }

        function test_fieldsAreBoxedOnWideWindowsOnly() {
            const page = showPage({ language: "en" })
            const appearance = findByName(page, "appearanceField")
            const language = findByName(page, "languageField")
            compare(appearance.width, 220)
            compare(language.width, 220)
            compare(appearance.mapToItem(page, 0, 0).x, 24)
            compare(appearance.mapToItem(page, 0, 0).y, 12)
            compare(language.mapToItem(page, 0, 0).y, 12 + appearance.height + 16)

            // Across the tablet breakpoint and back: the fields follow.
            page.windowWidth = 1000
            tryVerify(() => polished(page))
            compare(appearance.width, page.width - 48)
            compare(language.width, page.width - 48)
            compare(appearance.mapToItem(page, 0, 0).x, 24)
            verify(appearance.visible && language.visible)
            page.windowWidth = 1001
            tryVerify(() => polished(page))
            compare(appearance.width, 220)
            verify(appearance.visible && language.visible)
            compare(language.mapToItem(page, 0, 0).y, 12 + appearance.height + 16)
        }
    }
}
