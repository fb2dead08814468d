/*
 * Checks how typed application settings are read from a preferences cache that sits over an
 * asynchronous store. Most tests seed an in-memory store, load a cache from it and build the
 * settings on that cache, so reads need no waiting. Writes change the cache first and reach the
 * store afterwards. Later tests follow a change outwards, through property signals, a second
 * settings object and a provider that watches one value. The cache tests at the end cover loading
 * and the process-wide slot, which has to be empty when its test begins.
 */
#include <dorvo/shell/app_constants.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace dorvo::shell {
namespace {

// These constants are filled during static initialization, so AppConstants must work without
// set-up by main or by a fixture.
const QString kProdIssuer = AppConstants::production().authIssuer();
const QString kProdClient = AppConstants::production().authClientId();
const QString kProdApi = AppConstants::production().apiBaseUrl();
const QString kDevIssuer = AppConstants::developmentAuthIssuer();
const QString kDevClient = AppConstants::developmentAuthClientId();
const QString kDevApi = AppConstants::developmentApiBaseUrl();

// Settings over a cache over an in-memory store, as the start-up builds them.
struct Fixture {
    // runTask waits for the load to finish, so a test body starts with a filled cache. Seed values
    // go in here, since the load reads the store once.
    explicit Fixture(PreferenceMap stored = {})
        : store(std::make_shared<MemoryPreferencesStore>(std::move(stored))),
          cache(test::runTask(PreferencesCache::load(store))),
          settings(cache)
    {
    }
    // Keep this order: members are initialized as declared, and the cache needs the store while
    // the settings need the cache.
    std::shared_ptr<MemoryPreferencesStore> store;
    std::shared_ptr<PreferencesCache> cache;
    AppSettings settings;
};

TEST(AppSettingsTest, NothingStoredReadsAsGermanSystemAndProduction)
{
    Fixture f;
    EXPECT_EQ(f.settings.localeName(), "de");
    EXPECT_EQ(f.settings.locale().language(), QLocale::German);
    EXPECT_EQ(f.settings.themeMode(), AppSettings::ThemeMode::System);
    EXPECT_EQ(f.settings.apiBaseUrl(), kProdApi);
    EXPECT_EQ(f.settings.authClientId(), kProdClient);
    EXPECT_EQ(f.settings.authIssuer(), kProdIssuer);
    // With nothing stored, each server value equals the production one, which is why both flags
    // are false.
    EXPECT_FALSE(f.settings.isCustomServerConfigured());
    EXPECT_FALSE(f.settings.isOnPremise());
}

TEST(AppSettingsTest, StoredLanguageAndThemeMode)
{
    struct Case {
        QString stored;
        QString locale;
    };
    // The stored text must equal a supported language code exactly; anything else reads as German.
    for (const Case &c : std::vector<Case>{{"en", "en"}, {"de", "de"}, {"fr", "de"}, {"EN", "de"}, {"en_US", "de"},
                                           {"", "de"}, {"iw", "de"}}) {
        Fixture f({{"language", c.stored}});
        EXPECT_EQ(f.settings.localeName(), c.locale) << c.stored.toStdString();
    }
    struct ThemeCase {
        QString stored;
        AppSettings::ThemeMode mode;
    };
    // Theme names are matched with their case, so "Dark" ends up as System just like the unknown
    // "blue".
    for (const ThemeCase &c : std::vector<ThemeCase>{{"light", AppSettings::ThemeMode::Light},
                                                     {"dark", AppSettings::ThemeMode::Dark},
                                                     {"system", AppSettings::ThemeMode::System},
                                                     {"Dark", AppSettings::ThemeMode::System},
                                                     {"blue", AppSettings::ThemeMode::System}}) {
        Fixture f({{"themeMode", c.stored}});
        EXPECT_EQ(f.settings.themeMode(), c.mode) << c.stored.toStdString();
    }
}

TEST(AppSettingsTest, CustomServerAndOnPremise)
{
    struct Case {
        const char *name;
        PreferenceMap stored;
        bool custom;
        bool onPremise;
    };
    // The two flags answer different questions. The custom flag turns true once a value differs
    // from production; the on-premise flag needs a value that is neither production nor
    // development. The development API URL alone therefore gives true and false, while an unknown
    // URL gives true twice, even beside a development issuer and client. Keys a row leaves out
    // count as production values.
    const std::vector<Case> cases = {
        {"only the development API URL", {{"apiBaseUrl", kDevApi}}, true, false},
        {"all development values", {{"apiBaseUrl", kDevApi}, {"authClientId", kDevClient}, {"authIssuer", kDevIssuer}}, true, false},
        {"production and development mixed", {{"authIssuer", kDevIssuer}, {"authClientId", kProdClient}}, true, false},
        {"production values stored explicitly", {{"apiBaseUrl", kProdApi}, {"authIssuer", kProdIssuer}}, false, false},
        {"another API URL alone", {{"apiBaseUrl", "https://onprem.example.invalid/api"}}, true, true},
        {"another API URL with development issuer and client",
         {{"apiBaseUrl", "https://onprem.example.invalid/api"}, {"authIssuer", kDevIssuer}, {"authClientId", kDevClient}}, true, true},
        {"another issuer", {{"authIssuer", "https://id.onprem.example.invalid"}}, true, true},
        {"another client id", {{"authClientId", "their-client"}}, true, true},
    };
    for (const Case &c : cases) {
        Fixture f(c.stored);
        EXPECT_EQ(f.settings.isCustomServerConfigured(), c.custom) << c.name;
        EXPECT_EQ(f.settings.isOnPremise(), c.onPremise) << c.name;
    }
}

TEST(AppSettingsTest, WritesReachTheCacheAtOnceAndTheStoreWithoutWaiting)
{
    Fixture f;
    // Holding the writes keeps the store unchanged until release(), which separates the immediate
    // update of the cache from the later one of the store.
    f.store->holdWrites(true);
    f.settings.setString("language", "en");
    f.settings.setDouble("chatWidth", 912.5);
    // The store has not applied anything, yet every read already sees the new values.
    EXPECT_TRUE(f.store->values().empty());
    EXPECT_EQ(f.settings.localeName(), "en");
    EXPECT_EQ(f.settings.getDouble("chatWidth"), 912.5);
    f.store->release();
    // With holding off again, the removal below reaches the store without a release.
    f.store->holdWrites(false);
    EXPECT_EQ(f.store->values(), (PreferenceMap{{"language", QString("en")}, {"chatWidth", 912.5}}));

    f.settings.remove("language");
    EXPECT_EQ(f.settings.localeName(), "de");
    EXPECT_FALSE(f.store->values().contains("language"));
    // The write log records a removal with no value, hence the nullopt.
    EXPECT_EQ(f.store->writes().back(), (MemoryPreferencesStore::Write{"remove", "language", std::nullopt}));
}

TEST(AppSettingsTest, ReadingAValueAsAnotherTypeIsAProgrammingError)
{
    Fixture f({{"chatWidth", 800.0}, {"language", QString("en")}});
    EXPECT_THROW(f.settings.getString("chatWidth"), PreferencesCacheError);
    EXPECT_THROW(f.settings.getDouble("language"), PreferencesCacheError);
    // A missing key is not a type error: it yields nullopt, and just a present value of the other
    // type throws.
    EXPECT_EQ(f.settings.getDouble("absent"), std::nullopt);
}

TEST(AppSettingsTest, PropertiesSignalOnlyRealChangesAndListenersHearEveryWrite)
{
    Fixture f;
    QSignalSpy locale(&f.settings, &AppSettings::localeNameChanged);
    QSignalSpy api(&f.settings, &AppSettings::apiBaseUrlChanged);
    QSignalSpy custom(&f.settings, &AppSettings::isCustomServerConfiguredChanged);
    QSignalSpy onPremise(&f.settings, &AppSettings::isOnPremiseChanged);
    QSignalSpy any(&f.settings, &AppSettings::stateChanged);

    f.settings.setString("language", "en");
    f.settings.setString("language", "en");   // the same again
    f.settings.setString("language", "fr");   // reads as German: a change back
    f.settings.setString("language", "it");   // still German: no change
    // The name goes from "de" to "en", stays, returns to "de" for the unsupported "fr" and stays
    // for "it": two changes in four writes.
    EXPECT_EQ(locale.count(), 2);

    f.settings.setString("apiBaseUrl", kDevApi);
    EXPECT_EQ(api.count(), 1);
    EXPECT_EQ(custom.count(), 1);
    EXPECT_EQ(onPremise.count(), 0);  // the development URL is not on premise
    f.settings.setDouble("chatWidth", 700);  // not a settings property
    EXPECT_EQ(locale.count(), 2);
    EXPECT_EQ(api.count(), 1);
    // stateChanged counts writes, not differences: four for the language, one for the API URL and
    // one for the chat width, the repeated "en" included.
    EXPECT_EQ(any.count(), 6);
}

TEST(AppSettingsTest, SettingsOverOneCacheSeeEachOthersWrites)
{
    Fixture f;
    // The cache is what the two objects have in common, so a write through one must be announced
    // by way of the cache for the other to emit its own signal.
    AppSettings other(f.cache);
    QSignalSpy locale(&other, &AppSettings::localeNameChanged);
    f.settings.setString("language", "en");
    EXPECT_EQ(other.localeName(), "en");
    EXPECT_EQ(locale.count(), 1);
}

// Counts runs of the builder below. It is never reset, so the test compares it with a number taken
// after the first read.
int localeReaderBuilds = 0;
// The selector narrows the watch to the locale name; a change of another setting leaves the
// selected value equal and causes no rebuild.
const state::Provider<QString> localeReader("localeReader", [](state::Ref ref) {
    ++localeReaderBuilds;
    return ref.watch(appSettingsProvider, [](AppSettings *const &s) { return s->localeName(); });
});

TEST(AppSettingsTest, ProviderReadersAreRebuiltOnlyForTheValueTheyWatch)
{
    Fixture f;
    // Supplying the cache by override leaves the process slot untouched, which
    // TheProcessSlotIsSetExactlyOnce needs when the tests share one process.
    state::Container container({preferencesCacheProvider.overrideWithValue(f.cache)});
    int &builds = localeReaderBuilds;
    std::vector<QString> seen;
    auto subscription = container.listen(localeReader, [&seen](const QString &v) { seen.push_back(v); });
    EXPECT_EQ(container.read(localeReader), "de");
    const int initialBuilds = builds;

    container.read(appSettingsProvider)->setString("apiBaseUrl", "https://onprem.example.invalid");
    // Turning the event loop gives an unwanted rebuild the chance to run; otherwise the unchanged
    // count would prove little.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(builds, initialBuilds);

    container.read(appSettingsProvider)->setString("language", "en");
    // ASSERT ends the test here if nothing arrives, so back() is not called on an empty vector.
    ASSERT_TRUE(test::waitUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.back(), "en");
    // The API URL written earlier did take effect, although the locale reader did not react to it.
    EXPECT_EQ(container.read(appSettingsProvider)->isOnPremise(), true);
}

TEST(PreferencesCacheTest, LoadsOnceAndPassesReadFailuresOn)
{
    auto store = std::make_shared<MemoryPreferencesStore>(PreferenceMap{{"a", QString("1")}, {"b", 2.0}});
    auto cache = test::runTask(PreferencesCache::load(store));
    EXPECT_EQ(cache->keys(), (QStringList{"a", "b"}));
    EXPECT_EQ(cache->getString("a"), "1");
    // The load accounts for this single read; the getters that follow are answered from memory and
    // leave the count at one.
    EXPECT_EQ(store->reads(), 1);
    cache->getString("a");
    cache->getDouble("b");
    EXPECT_EQ(store->reads(), 1);

    store->failReads(true);
    EXPECT_THROW(test::runTask(PreferencesCache::load(store)), PreferencesStoreError);
}

TEST(PreferencesCacheTest, TheProcessSlotIsSetExactlyOnce)
{
    // The slot outlives this test, so no earlier test in the same process may call
    // setPreferencesCache.
    EXPECT_FALSE(hasPreferencesCache());
    EXPECT_THROW(preferencesCache(), PreferencesCacheError);
    // A null store is enough here, because no preference is read or written.
    auto first = std::make_shared<PreferencesCache>(nullptr, PreferenceMap{});
    setPreferencesCache(first);
    EXPECT_EQ(preferencesCache(), first);
    EXPECT_THROW(setPreferencesCache(std::make_shared<PreferencesCache>(nullptr, PreferenceMap{})),
                 PreferencesCacheError);
    // The refused second call must leave the first cache in place.
    EXPECT_EQ(preferencesCache(), first);
}

}  // namespace
}  // namespace dorvo::shell
