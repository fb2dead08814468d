// The settings section's logic without views: the pages' names, paths and labels, their tabs and
// tab controllers, the store links and the two preferences of the preferences page.
#include "../desktop/fake_desktop_services.h"
#include "../routing/routing_fixture.h"

#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/remote_config.h>
#include <dorvo/shell/settings/app_preferences.h>
#include <dorvo/shell/settings/layout/settings_menu_model.h>
#include <dorvo/shell/settings/layout/settings_pages.h>
#include <dorvo/shell/settings/layout/settings_tabs.h>
#include <dorvo/shell/texts.h>
#include <dorvo/test/run_task.h>
#include <dorvo/ui_kit/toast_service.h>

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace dorvo::shell {
namespace {

using test_routing::FixedUserDetails;
using test_routing::userWithRole;

// A container over preferences in memory, with a signed-in user of the given role (none: "").
class SettingsState {
public:
    // The members are built as a chain: the cache loads from the store, and the container's
    // overrides hold the cache. runTask waits out the asynchronous load, so the container starts
    // with the preferences already in place.
    explicit SettingsState(PreferenceMap preferences = {}, const std::string &role = "USER")
        : store(std::make_shared<MemoryPreferencesStore>(std::move(preferences))),
          cache(test::runTask(PreferencesCache::load(store))),
          container(overrides(role))
    {
    }

    // Runs inside the constructor's initializer list, so it may read only members that are already
    // built. It uses cache, which is declared before container.
    std::vector<state::Override> overrides(const std::string &role)
    {
        std::optional<api::UserDetailsDto> user;
        // An empty role leaves the optional empty, which means no user details at all rather than
        // a user with a blank role.
        if (!role.empty())
            user = userWithRole(role);
        // The lambda captures user by value, because the container receives the overrides only
        // after this function has returned and the local is gone.
        return {preferencesCacheProvider.overrideWithValue(cache),
                currentUserDetailsProvider.overrideWith(
                    [user](state::Ref) { return std::make_unique<FixedUserDetails>(user); })};
    }

    // Declaration order is construction order, whatever the initializer list says. Moving
    // container up would let overrides() read a cache that does not exist yet; on destruction the
    // container goes first, while cache and store still live.
    std::shared_ptr<MemoryPreferencesStore> store;
    std::shared_ptr<PreferencesCache> cache;
    state::Container container;
};

TEST(SettingsPagesTest, NamesPathsIconsAndLabelsOfEveryPage)
{
    const auto english = lookupAppLocalizations(QStringLiteral("en"));
    const auto german = lookupAppLocalizations(QStringLiteral("de"));
    struct Case {
        SettingsPageEnum page;
        const char *name;
        const char *path;
        const char *en;
        const char *de;
    };
    // The rows stand in the order that pages.names() must return, since the names gathered from
    // them are compared as a list after the loop. A new page belongs at its place in that order.
    const std::vector<Case> cases{
        {SettingsPageEnum::settingsOverview, "settingsOverview", "/settings", "Settings", "Einstellungen"},
        {SettingsPageEnum::personal, "personal", "/settings/personal", "Personal", "Persönlich"},
        {SettingsPageEnum::preferences, "preferences", "/settings/preferences", "Preferences", "Voreinstellungen"},
        {SettingsPageEnum::notifications, "notifications", "/settings/notifications", "Notifications",
         "Benachrichtigungen"},
        {SettingsPageEnum::people, "people", "/settings/people", "People", "Personen"},
        {SettingsPageEnum::teamspaces, "teamspaces", "/settings/teamspaces", "Teamspaces", "Teamspaces"},
        {SettingsPageEnum::subscription, "subscription", "/settings/subscription", "Subscription", "Abonnement"},
        {SettingsPageEnum::usage, "usage", "/settings/usage", "Usage", "Nutzung"},
    };
    SettingsPages pages;
    QStringList names;
    // A set drops duplicates, so its size equals the number of cases only when no two pages share
    // an icon.
    QSet<int> icons;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        names.append(QString::fromLatin1(c.name));
        EXPECT_EQ(settingsPageFromName(QString::fromLatin1(c.name)), c.page);
        EXPECT_EQ(pages.path(QString::fromLatin1(c.name)), QString::fromLatin1(c.path));
        EXPECT_EQ(settingsPageLabel(c.page, *english), QString::fromUtf8(c.en));
        EXPECT_EQ(settingsPageLabel(c.page, *german), QString::fromUtf8(c.de));
        // The key the views read the label by names the same text.
        AppTexts texts(english);
        EXPECT_EQ(texts.property(pages.labelKey(QString::fromLatin1(c.name)).toLatin1().constData()).toString(),
                  QString::fromUtf8(c.en));
        // 0 is the answer of icon() for an unknown name, so a real page must not have it.
        EXPECT_NE(settingsPageIcon(c.page), 0);
        icons.insert(settingsPageIcon(c.page));
        // The query must not disturb the match: "/settings/people?x=1" still gives "people". Since
        // "/settings" begins every other path here, matching by that prefix alone would turn each
        // page into the overview.
        EXPECT_EQ(pages.fromLocation(QString::fromLatin1(c.path) + QStringLiteral("?x=1")), QString::fromLatin1(c.name));
    }
    EXPECT_EQ(pages.names(), names);
    EXPECT_EQ(icons.size(), int(cases.size()));
    // An unknown name is not an error but gives an empty value of the function's kind: nullopt, an
    // empty path or icon 0. A location outside the settings falls back to the overview page
    // instead.
    EXPECT_EQ(settingsPageFromName(QStringLiteral("billing")), std::nullopt);
    EXPECT_EQ(pages.path(QStringLiteral("billing")), QString());
    EXPECT_EQ(pages.icon(QStringLiteral("billing")), 0);
    EXPECT_EQ(pages.fromLocation(QStringLiteral("/chat")), QStringLiteral("settingsOverview"));
}

TEST(SettingsTabsTest, OnlyThePeoplePageHasTabs)
{
    SettingsState state;
    for (SettingsPageEnum page : allSettingsPages()) {
        SCOPED_TRACE(toString(page).toStdString());
        const std::optional<SettingsTabs> tabs = state.container.read(settingsTabsProvider(page));
        if (page != SettingsPageEnum::people) {
            EXPECT_EQ(tabs, std::nullopt);
            continue;
        }
        // ASSERT instead of EXPECT, because the next lines look into the optional and would be
        // undefined on an empty one.
        ASSERT_TRUE(tabs);
        // The count is kept apart from the label function, so the two have to agree: 2 here, and
        // two labels in each language.
        EXPECT_EQ(tabs->count, 2);
        ASSERT_NE(tabs->labels, nullptr);
        EXPECT_EQ(tabs->labels(*lookupAppLocalizations(QStringLiteral("en"))),
                  (QStringList{QStringLiteral("Members"), QStringLiteral("Groups")}));
        EXPECT_EQ(tabs->labels(*lookupAppLocalizations(QStringLiteral("de"))),
                  (QStringList{QStringLiteral("Mitglieder"), QStringLiteral("Gruppen")}));
    }
    EXPECT_EQ(settingsTabsProvider(SettingsPageEnum::people).name(),
              QStringLiteral("settingsTabsProvider(SettingsPageEnum.people)"));
}

TEST(SettingsTabsTest, AControllerThatGoesLeavesNoneBehind)
{
    SettingsState state;
    auto hold = state.container.hold(settingsTabControllerProvider(SettingsPageEnum::people));
    SettingsTabControllerNotifier *notifier = state.container.read(settingsTabControllerProvider(SettingsPageEnum::people));
    EXPECT_EQ(notifier->controller(), nullptr);
    // The spy is attached before the first controller is set, so its count covers exactly the
    // changes made below.
    QSignalSpy changes(notifier, &state::NotifierBase::stateChanged);

    auto first = std::make_unique<QObject>();
    notifier->setController(first.get());
    EXPECT_EQ(notifier->controller(), first.get());
    // Setting the controller that is already in place is no change: two calls, one signal.
    notifier->setController(first.get());
    EXPECT_EQ(changes.count(), 1);

    // Another controller replaces it; the first one's end no longer matters.
    auto second = std::make_unique<QObject>();
    notifier->setController(second.get());
    first.reset();
    EXPECT_EQ(notifier->controller(), second.get());
    // The two changes are null to first and first to second. Destroying first after its
    // replacement added none.
    EXPECT_EQ(changes.count(), 2);

    // The test owns the controller, not the notifier. When the current one is destroyed from
    // outside, the notifier falls back to null and announces it as the third change.
    second.reset();
    EXPECT_EQ(notifier->controller(), nullptr);
    EXPECT_EQ(changes.count(), 3);

    // Each page has its own.
    SettingsTabControllerNotifier *other =
        state.container.read(settingsTabControllerProvider(SettingsPageEnum::teamspaces));
    EXPECT_NE(other, notifier);
}

// The toasts and error records of one test, with the desktop the test controls.
class StorePageTest : public ::testing::Test {
protected:
    // Registers with three objects that outlive the test: the desktop services, the logger and the
    // shared toast service. Googletest builds a new fixture for each test, so the lists start
    // empty, but these registrations must be undone in TearDown.
    void SetUp() override
    {
        setDesktopServices(desktop);
        m_listener = appLogger().addListener([this](const LogRecord &record) {
            if (record.level == LogLevel::Error)
                errors.append(record.message);
        });
        // m_context serves as the receiver: Qt drops the connection when it is destroyed with the
        // fixture, so the captured this is not called afterwards.
        QObject::connect(ui_kit::ToastService::shared(), &ui_kit::ToastService::presented, &m_context,
                         [this](int, const QString &message, const QString &kind) {
                             toasts.append(kind + QLatin1Char(':') + message);
                         });
    }
    void TearDown() override
    {
        // The listener's lambda captures this, so it has to leave the logger before the fixture is
        // destroyed.
        appLogger().removeListener(m_listener);
        setDesktopServices(nullptr);
        // The toast service is shared by all tests, so a toast still showing would carry over into
        // the next one. Running the event loop afterwards lets queued work finish while the
        // fixture still exists.
        ui_kit::ToastService::shared()->presenter().closeCurrent();
        QCoreApplication::processEvents();
    }

    std::shared_ptr<fakes::FakeDesktopServices> desktop = std::make_shared<fakes::FakeDesktopServices>();
    QStringList errors;
    QStringList toasts;

private:
    QObject m_context;
    int m_listener = 0;
};

TEST_F(StorePageTest, OpenedPageNeedsNoWord)
{
    EXPECT_TRUE(openStorePage(QStringLiteral("https://store.example.invalid/app?id=1"), QStringLiteral("failed")));
    EXPECT_EQ(desktop->opened, QStringList{QStringLiteral("https://store.example.invalid/app?id=1")});
    // The loop runs before the checks, so that a toast still waiting in the queue could not slip
    // past the test for none.
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(StorePageTest, EveryFailureIsLoggedAndShown)
{
    struct Case {
        const char *name;
        const char *link;
        bool succeeds;
        bool throws;
        int handedOver;
    };
    // handedOver tells where a failure lies. With 1 the link reached the desktop, which refused it
    // or threw; with 0 it was turned down beforehand, although the desktop was set to succeed.
    const std::vector<Case> cases{
        {"the system cannot open it", "https://store.example.invalid/app", false, false, 1},
        {"the platform fails", "https://store.example.invalid/app", true, true, 1},
        {"a scheme the client refuses", "javascript:alert(1)", true, false, 0},
        {"an empty link", "", true, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one desktop and one pair of lists. Without the reset the second row would
        // find two opened links instead of one.
        desktop->opened.clear();
        desktop->openSucceeds = c.succeeds;
        desktop->openThrows = c.throws;
        errors.clear();
        toasts.clear();
        EXPECT_FALSE(openStorePage(QString::fromLatin1(c.link), QStringLiteral("Unable to open the store page.")));
        QCoreApplication::processEvents();
        EXPECT_EQ(desktop->opened.size(), c.handedOver);
        // The log text is the same for every cause, while the toast shows the message the caller
        // passed in.
        EXPECT_EQ(errors, QStringList{QStringLiteral("Failed to open store page")});
        EXPECT_EQ(toasts, QStringList{QStringLiteral("error:Unable to open the store page.")});
        ui_kit::ToastService::shared()->presenter().closeCurrent();
        QCoreApplication::processEvents();
    }
}

TEST(SettingsMenuModelTest, FollowsTheRoleTheDeploymentAndTheLinks)
{
    for (const auto &[role, admin] : {std::pair{"ADMIN", true}, std::pair{"USER", false}, std::pair{"", false}}) {
        SCOPED_TRACE(role);
        SettingsState state(PreferenceMap{}, role);
        SettingsMenuModel model;
        // No QML engine drives the model here, so the test plays its part: first the container is
        // set, then componentComplete() is called.
        model.setContainer(&state.container);
        model.componentComplete();
        EXPECT_EQ(model.isAdmin(), admin);
        EXPECT_FALSE(model.isOnPremise());
        // SettingsState overrides nothing of the remote configuration, so the links must equal the
        // built-in defaults.
        const UrlConfigModel defaults = UrlConfigModel::defaults();
        EXPECT_EQ(model.privacyPolicyUrl(), defaults.privacyPolicy);
        EXPECT_EQ(model.termsUrl(), defaults.termsAndConditions);
        EXPECT_EQ(model.appStoreUrl(), defaults.appStore);
        EXPECT_EQ(model.playStoreUrl(), defaults.playStore);

        QSignalSpy onPremise(&model, &SettingsMenuModel::isOnPremiseChanged);
        // A stored authIssuer is what makes the deployment count as on-premise. It is written
        // through the live settings after the model is complete, so the model has to follow the
        // change and not just read it once.
        state.container.read(appSettingsProvider)->setString(QStringLiteral("authIssuer"), QStringLiteral("https://id.company.example"));
        EXPECT_TRUE(model.isOnPremise());
        EXPECT_EQ(onPremise.count(), 1);
    }
}

TEST(AppPreferencesTest, ShowsTheStoredValuesAndStoresOnlyKnownOnes)
{
    // "sepia" is a stored mode the client does not know. It is shown as "system", but the stored
    // value stays as it is until a known mode is chosen.
    SettingsState state(PreferenceMap{{QStringLiteral("themeMode"), QStringLiteral("sepia")}});
    AppPreferences preferences;
    preferences.setContainer(&state.container);
    preferences.componentComplete();
    EXPECT_EQ(preferences.themeMode(), QStringLiteral("system"));
    EXPECT_EQ(preferences.language(), QStringLiteral("de"));
    EXPECT_EQ(AppPreferences::themeModes(),
              (QStringList{QStringLiteral("system"), QStringLiteral("light"), QStringLiteral("dark")}));

    QSignalSpy themeChanges(&preferences, &AppPreferences::themeModeChanged);
    QSignalSpy languageChanges(&preferences, &AppPreferences::languageChanged);
    // Nothing chosen, or nothing the client knows: nothing stored.
    for (const QString &nothing : {QString(), QStringLiteral("sepia"), QStringLiteral("Dark")})
        preferences.setThemeMode(nothing);
    // "EN" differs from a known language only in case, as "Dark" does from a known mode above. The
    // match is exact, so neither is adjusted and stored.
    for (const QString &nothing : {QString(), QStringLiteral("fr"), QStringLiteral("EN")})
        preferences.setLanguage(nothing);
    // The refused writes must leave both kinds of state alone: the unknown value that was there is
    // not replaced, and the missing language key is not created.
    EXPECT_EQ(state.store->values().at(QStringLiteral("themeMode")), PreferenceValue(QStringLiteral("sepia")));
    EXPECT_FALSE(state.store->values().contains(QStringLiteral("language")));
    EXPECT_EQ(themeChanges.count(), 0);
    EXPECT_EQ(languageChanges.count(), 0);

    preferences.setThemeMode(QStringLiteral("dark"));
    preferences.setLanguage(QStringLiteral("en"));
    // Lets anything the two writes queued happen before the values, the store and the signals are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(preferences.themeMode(), QStringLiteral("dark"));
    EXPECT_EQ(preferences.language(), QStringLiteral("en"));
    EXPECT_EQ(state.container.read(appSettingsProvider)->themeMode(), AppSettings::ThemeMode::Dark);
    EXPECT_EQ(state.store->values().at(QStringLiteral("themeMode")), PreferenceValue(QStringLiteral("dark")));
    EXPECT_EQ(state.store->values().at(QStringLiteral("language")), PreferenceValue(QStringLiteral("en")));
    // Each setter was called four times, three refused and one accepted; only the accepted call
    // gives a signal.
    EXPECT_EQ(themeChanges.count(), 1);
    EXPECT_EQ(languageChanges.count(), 1);

    // Without a container the writes go nowhere, and nothing breaks.
    AppPreferences detached;
    detached.componentComplete();
    detached.setThemeMode(QStringLiteral("light"));
    // The mode reads "system" and not "light": the setter keeps no copy of its own when there is
    // no container to store the value in.
    EXPECT_EQ(detached.themeMode(), QStringLiteral("system"));
}

}  // namespace
}  // namespace dorvo::shell
