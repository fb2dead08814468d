/*
 * Runs the settings screens' Quick tests against a whole routed app whose server lists, identity
 * client, browser session, secure store and desktop are replaced by fakes. Each start() builds a
 * new fixture, points the QML engine at its container and appends it to m_fixtures; the last entry
 * is the current one, which the accessors and navigation calls work on. The fakes and a log
 * listener record what the app does, so a test can read it back. The first start() happens when
 * QML completes the object, and a test can call it again with other options.
 */
#include "settings_bench.h"

#include "../desktop/fake_desktop_services.h"
#include "../routing/routing_fixture.h"
#include "../session/session_fakes.h"
#include "account_fixture.h"

#include <dorvo/shell/settings/memberships.h>
#include <dorvo/shell/texts.h>

#include <QQmlEngine>

namespace dorvo::shell {

namespace {

/// The user's groups as the server would list them.
class FixedGroups : public UserGroupsNotifier {
protected:
    // Overrides the load itself, so no request goes to a backend. Each name doubles as the id:
    // "Product" becomes a group with id "Product" and name "Product".
    QCoro::Task<std::vector<api::GroupDto>> load(state::Ref) override
    {
        std::vector<api::GroupDto> groups;
        for (const char *name : {"Engineering", "Product"})
            groups.push_back(api::apiJsonSerializers().deserialize<api::GroupDto>(test::groupJson(name, name)));
        co_return groups;
    }
};

/// The teamspaces as the server would list them.
class FixedSpaces : public SpacesNotifier {
protected:
    QCoro::Task<std::vector<api::SpaceDto>> load(state::Ref) override
    {
        std::vector<api::SpaceDto> spaces;
        for (const char *name : {"Handbook", "Legal", "Roadmap 2026"})
            spaces.push_back(api::apiJsonSerializers().deserialize<api::SpaceDto>(test::spaceJson(name, name)));
        co_return spaces;
    }
};

}  // namespace

SettingsBench::SettingsBench(QObject *parent)
    : QObject(parent), m_desktop(std::make_shared<fakes::FakeDesktopServices>())
{
    // The listener captures `this`, so the destructor has to remove it before the members go.
    m_listener = appLogger().addListener([this](const LogRecord &record) { m_messages.append(record.message); });
}

SettingsBench::~SettingsBench()
{
    appLogger().removeListener(m_listener);
    setDesktopServices(nullptr);
    // The engine can outlive the bench, so it must not keep a pointer to a container that is
    // destroyed with m_fixtures. qmlEngine() is null for a bench that wasn't created from QML.
    if (QQmlEngine *engine = qmlEngine(this))
        state::Container::setForEngine(*engine, nullptr);
}

router::Router *SettingsBench::router() const
{
    return m_fixtures.empty() ? nullptr : m_fixtures.back()->router.get();
}

state::Container *SettingsBench::container() const
{
    return m_fixtures.empty() ? nullptr : &m_fixtures.back()->container();
}

QStringList SettingsBench::openedUrls() const { return m_desktop->opened; }

// Starts with the defaults: role ADMIN, not on premise, 1300 wide.
void SettingsBench::componentComplete() { start(); }

void SettingsBench::start(const QVariantMap &options)
{
    // A named local, so that the buffer behind c_str() stays valid while the fixture is built
    // below.
    const std::string role = options.value(QStringLiteral("role"), QStringLiteral("ADMIN")).toString().toStdString();
    test_routing::Start start;
    start.loggedIn = true;
    start.role = role.c_str();
    start.onPremise = options.value(QStringLiteral("onPremise")).toBool();
    start.width = options.value(QStringLiteral("width"), 1300.0).toDouble();

    // Records start afresh, so identityCalls() and openedUrls() cover just the latest start. The
    // desktop fake itself is reused across starts.
    m_managers.clear();
    m_desktop->opened.clear();
    m_desktop->openSucceeds = true;
    setDesktopServices(m_desktop);
    auto fixture = std::make_unique<test_routing::RoutingFixture>(
        start,
        std::vector<state::Override>{
            secureStoreProvider.overrideWithValue(std::make_shared<oidc::MemorySecureStore>()),
            browserSessionProvider.overrideWithValue(std::make_shared<fakes::FakeBrowserSession>()),
            userManagerFactoryProvider.overrideWithValue(
                [this](oidc::OidcConfig config, std::shared_ptr<oidc::SecureStore> tokens,
                       std::shared_ptr<oidc::BrowserSession>) -> std::unique_ptr<oidc::UserManager> {
                    // Shared between the bench, which reads its calls later, and the forwarding
                    // manager, which the app owns through a unique_ptr.
                    auto fake = std::make_shared<fakes::FakeUserManager>(std::move(config), std::move(tokens));
                    m_managers.push_back(fake);
                    return std::make_unique<test_session::ForwardingUserManager>(fake);
                }),
            userGroupsProvider.overrideWith([](state::Ref) { return std::make_unique<FixedGroups>(); }),
            spacesProvider.overrideWith([](state::Ref) { return std::make_unique<FixedSpaces>(); }),
        });
    state::Container &container = fixture->container();
    AppSettings *settings = container.read(appSettingsProvider);
    // Written before the texts are first read below, so {"language": "de"} is already stored by
    // then. A key missing from the options leaves its setting untouched.
    for (const char *key : {"language", "themeMode"}) {
        const QString name = QString::fromLatin1(key);
        if (options.contains(name))
            settings->setString(name, options.value(name).toString());
    }
    // Keeps the texts provider alive after this function returns, since m_texts and the QML
    // connection depend on its notifier.
    m_holds.push_back(container.hold(currentTextsProvider));
    CurrentTextsNotifier *texts = container.read(currentTextsProvider);
    if (QQmlEngine *engine = qmlEngine(this)) {
        state::Container::setForEngine(*engine, &container);
        connectTextsToQml(*engine, *texts);
    }
    m_texts = texts->texts();
    // Moves just the pointer, so `container` stays valid. Earlier fixtures remain in the list.
    m_fixtures.push_back(std::move(fixture));
    // Drops what was logged by earlier runs and during setup; messages logged while settling are
    // kept.
    m_messages.clear();
    test_routing::settle();
    emit started();
}

// Needs a completed start(), as there is no fallback for an empty list here.
void SettingsBench::go(const QString &location)
{
    m_fixtures.back()->go(location);
}

QString SettingsBench::location() const { return m_fixtures.back()->location(); }

// Lasts until the next start(), which sets it back to true.
void SettingsBench::setOpenSucceeds(bool succeeds) { m_desktop->openSucceeds = succeeds; }

QStringList SettingsBench::identityCalls() const
{
    QStringList calls;
    for (const auto &manager : m_managers)
        calls += manager->calls;
    return calls;
}

// An absent key gives an invalid QVariant, undefined in QML, which a test can tell apart from a
// stored empty string.
QVariant SettingsBench::storedPreference(const QString &key) const
{
    const std::optional<QString> value = container()->read(appSettingsProvider)->getString(key);
    return value ? QVariant(*value) : QVariant();
}

void SettingsBench::storePreference(const QString &key, const QString &value)
{
    container()->read(appSettingsProvider)->setString(key, value);
    test_routing::settle();
}

}  // namespace dorvo::shell

#include "moc_settings_bench.cpp"
