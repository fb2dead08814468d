/*
 * Checks the app's German and English texts and their way to the screen. A lookup by language code
 * gives a table, from which the kit's and the forms' texts are derived as maps. The current-texts
 * notifier follows the language setting and changes the table behind one AppTexts object, which
 * signals the change to C++ and QML. The tests go up that chain: first the tables alone, then the
 * provider over an in-memory store, last a QML object whose bindings must change language by
 * themselves.
 */
#include <dorvo/forms/validation_messages.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>
#include <dorvo/ui_kit/kit_texts.h>

#include "app_modules.h"

#include <QQmlComponent>
#include <QSet>
#include <QQmlEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace dorvo::shell {
namespace {

TEST(TextsTest, LookupGivesNewTextsOfTheLanguage)
{
    struct Case {
        QString code;
        QString localeName;
        QString cancel;
    };
    for (const Case &c : std::vector<Case>{{"de", "de", "Abbrechen"}, {"en", "en", "Cancel"}}) {
        const auto texts = lookupAppLocalizations(c.code);
        EXPECT_EQ(texts->localeName(), c.localeName);
        EXPECT_EQ(texts->cancel(), c.cancel);
        // Compares addresses. `texts` keeps the first object alive, so the second one cannot land
        // at the same address by chance.
        EXPECT_NE(lookupAppLocalizations(c.code), texts) << "a new object per lookup";
    }
    EXPECT_NE(dynamic_cast<const AppLocalizationsEn *>(lookupAppLocalizations("en").get()), nullptr);
    EXPECT_NE(dynamic_cast<const AppLocalizationsDe *>(lookupAppLocalizations("de").get()), nullptr);
}

TEST(TextsTest, UnsupportedLocalesAreRefusedWithTheReportText)
{
    // The match is exact: "EN" is refused although "en" is supported, and the empty code does not
    // fall back to a default. This is stricter than the settings, which read the unsupported "fr"
    // as German.
    for (const QString code : {"fr", "iw", "he", "", "EN"}) {
        EXPECT_FALSE(isSupportedLanguage(code)) << code.toStdString();
        try {
            lookupAppLocalizations(code);
            // Reached only when the lookup did not throw; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << "no error for " << code.toStdString();
        } catch (const UnsupportedLocaleError &error) {
            const QString message = QString::fromUtf8(error.what());
            EXPECT_TRUE(message.startsWith("AppLocalizations.delegate failed to load unsupported locale \"" + code + "\"."))
                << message.toStdString();
            EXPECT_TRUE(message.contains("please report it")) << message.toStdString();
        }
    }
    EXPECT_TRUE(isSupportedLanguage("de"));
    EXPECT_TRUE(isSupportedLanguage("en"));
}

TEST(TextsTest, EveryTextExistsInBothLanguagesAndPlaceholdersAreFilled)
{
    const auto de = lookupAppLocalizations("de");
    const auto en = lookupAppLocalizations("en");
    for (const QString &key : AppLocalizations::keys()) {
        // Texts with values are checked with their values elsewhere.
        static const QSet<QString> withValues{"downloadSucceeded", "activeDownloads", "onPremiseExample",
                                              "mailClientErrorContact", "sourcePages", "sourceTimespan",
                                              "sourcesUsedMany", "webResultsMany"};
        if (withValues.contains(key))
            continue;
        EXPECT_FALSE(de->textOf(key).isEmpty()) << key.toStdString();
        EXPECT_FALSE(en->textOf(key).isEmpty()) << key.toStdString();
    }
    EXPECT_EQ(en->loadFailed(), "Could not load.\nCheck your internet connection or update the app.");
    EXPECT_EQ(de->saveChanges(), "Änderungen speichern");
    // The value goes where each language puts it, and is inserted as it is ("{x}" stays "{x}").
    EXPECT_EQ(en->downloadSucceeded("report.pdf"), "Successfully downloaded 'report.pdf'.");
    EXPECT_EQ(de->downloadSucceeded("{fileName}"), "'{fileName}' erfolgreich heruntergeladen.");
    EXPECT_EQ(en->onPremiseExample("https://api.example.com"), "e.g. https://api.example.com");
    EXPECT_EQ(de->onPremiseExample("123"), "z.B. 123");
    EXPECT_EQ(en->sourcesUsedMany("3"), "3 sources used");
    EXPECT_EQ(de->webResultsMany("12"), "12 Ergebnisse");
    EXPECT_EQ(de->sourceTimespan("00:01:02", "00:02:00"), "Zeitraum: 00:01:02 - 00:02:00");
    EXPECT_EQ(en->sourcePages("4, 7"), "Pages: 4, 7");
}

TEST(TextsTest, KitAndValidationTextsCoverEveryKitKeyInBothLanguages)
{
    for (const QString language : {"de", "en"}) {
        const QVariantMap kit = kitTextsOf(*lookupAppLocalizations(language));
        // QVariantMap keeps its keys sorted, so the lists compare equal whatever the order of
        // insertion; a kit key missing from a table, or one too many, fails.
        EXPECT_EQ(kit.keys(), ui_kit::KitTexts::defaults().keys()) << language.toStdString();
    }
    // Keys and values are compared, so a changed English text must change in both places.
    EXPECT_EQ(kitTextsOf(*lookupAppLocalizations("en")), ui_kit::KitTexts::defaults())
        << "the English table and the kit's own defaults agree";
    EXPECT_EQ(kitTextsOf(*lookupAppLocalizations("de")).value("delete"), "Löschen");
    // The whole map is compared: a further message in it would fail here too.
    EXPECT_EQ(validationMessagesOf(*lookupAppLocalizations("de")), (QVariantMap{{"required", "Pflichtfeld"}}));
    EXPECT_EQ(validationMessagesOf(*lookupAppLocalizations("en")), (QVariantMap{{"required", "Required"}}));
}

// The texts provider over settings over an in-memory store.
struct TextsFixture {
    explicit TextsFixture(PreferenceMap stored = {})
        : cache(test::runTask(PreferencesCache::load(std::make_shared<MemoryPreferencesStore>(std::move(stored))))),
          container({preferencesCacheProvider.overrideWithValue(cache)})
    {
    }
    CurrentTextsNotifier *current() { return container.read(currentTextsProvider); }
    AppSettings *settings() { return container.read(appSettingsProvider); }

    // Declared before the container: members are initialised in this order, and the container's
    // initialiser already uses the cache.
    std::shared_ptr<PreferencesCache> cache;
    state::Container container;
};

TEST(TextsTest, CurrentTextsFollowTheLanguageSetting)
{
    // With the default locale on English, a German result can come only from the app's own
    // default.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    {
        TextsFixture german;  // nothing stored: German, whatever the system's language
        EXPECT_EQ(german.current()->localizations()->localeName(), "de");
        EXPECT_EQ(german.current()->texts()->cancel(), "Abbrechen");
    }
    TextsFixture f({{"language", QString("en")}});
    auto hold = f.container.hold(currentTextsProvider);
    CurrentTextsNotifier *current = f.current();
    EXPECT_EQ(current->localizations()->localeName(), "en");
    // Watches the AppTexts object itself: it has to outlive the language change and announce it,
    // so holders of the pointer need not fetch it again.
    QSignalSpy changed(current->texts(), &AppTexts::textsChanged);

    f.settings()->setString("language", "de");
    ASSERT_TRUE(test::waitUntil([&] { return current->localizations()->localeName() == "de"; }));
    EXPECT_EQ(current->texts()->localeName(), "de");
    EXPECT_EQ(current->texts()->cancel(), "Abbrechen");
    EXPECT_EQ(changed.count(), 1);

    // Writes that leave the language as it is change nothing.
    f.settings()->setString("themeMode", "dark");
    f.settings()->setString("language", "fr");  // reads as German
    // Gives queued rebuilds a chance to run; checked at once, an extra signal could come too late
    // to be counted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.settings()->localeName(), current->localizations()->localeName());
}

TEST(TextsTest, QmlSeesTypedTextsAndTheKitFollowsTheLanguage)
{
    TextsFixture f;
    dorvo::app::importQmlModules();
    QQmlEngine engine;
    // Static modules are found in the resources, as App's engine finds them.
    engine.addImportPath(QStringLiteral("qrc:/"));
    CurrentTextsNotifier *current = f.current();
    auto hold = f.container.hold(currentTextsProvider);
    // Done before the object is created, so its first values are already German. The kit's own
    // defaults are English, so a German kitCancel proves the connection.
    connectTextsToQml(engine, *current);

    QQmlComponent component(&engine);
    // `downloaded` reads localeName only to be evaluated again when it changes: QML tracks
    // property reads in the binding, not what a C++ method reads. The comma operator drops that
    // first value.
    component.setData(R"(
        import QtQml
        import Dorvo.UiKit
        import Dorvo.Forms
        QtObject {
            required property var texts
            property string cancel: texts.cancel
            property string downloaded: texts.localeName, texts.downloadSucceeded("a.txt")
            property string kitCancel: KitTexts.texts.cancel
            property string required: ValidationMessages.appMessages.required
        }
    )", QUrl());
    // `texts` is a required property, so it has to be set at creation. The object is declared
    // after the engine and therefore destroyed before it.
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{"texts", QVariant::fromValue(current->texts())}}));
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("cancel").toString(), "Abbrechen");
    EXPECT_EQ(object->property("downloaded").toString(), "'a.txt' erfolgreich heruntergeladen.");
    EXPECT_EQ(object->property("kitCancel").toString(), "Abbrechen");
    EXPECT_EQ(object->property("required").toString(), "Pflichtfeld");

    f.settings()->setString("language", "en");
    ASSERT_TRUE(test::waitUntil([&] { return object->property("cancel").toString() == "Cancel"; }));
    // The wait watches `cancel` only, so the other bindings must have followed by the time it
    // ends.
    EXPECT_EQ(object->property("downloaded").toString(), "Successfully downloaded 'a.txt'.");
    EXPECT_EQ(object->property("kitCancel").toString(), "Cancel");
    EXPECT_EQ(object->property("required").toString(), "Required");
}

}  // namespace
}  // namespace dorvo::shell
