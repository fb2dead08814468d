// The session of the Quick tests: a container with a fake identity client and a fake crash
// reporter, set for the test's QML engine so that the views' handles find it.
#include "../fake_crash_reporter.h"
#include "session_fakes.h"

#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/current_user.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/shell/session/auth_notifier.h>
#include <dorvo/shell/session/critical_error.h>
#include <dorvo/shell/texts.h>
#include <dorvo/state/container.h>
#include <dorvo/test/run_task.h>

#include <QCoreApplication>
#include <QObject>
#include <QQmlEngine>
#include <QtQml>

#include <memory>

namespace dorvo::shell {
namespace {

using fakes::ForwardingUserManager;

class SessionQuickFixture : public QObject {
    Q_OBJECT
    /// English texts for the page.
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts CONSTANT)

public:
    explicit SessionQuickFixture(QObject *parent = nullptr)
        : QObject(parent), m_texts(new AppTexts(lookupAppLocalizations(QStringLiteral("en")), this))
    {
    }
    ~SessionQuickFixture() override = default;

    AppTexts *texts() const { return m_texts; }

    /// A fresh session for this engine; crash reporting runs or not.
    Q_INVOKABLE void start(bool crashReporting)
    {
        m_reporter = std::make_shared<fakes::FakeCrashReporter>(crashReporting);
        m_store = std::make_shared<oidc::MemorySecureStore>();
        auto prefs = std::make_shared<MemoryPreferencesStore>(PreferenceMap{{QStringLiteral("language"), QStringLiteral("en")}});
        auto cache = test::runTask(PreferencesCache::load(prefs));
        m_manager.reset();
        auto *manager = &m_manager;
        m_container = std::make_unique<state::Container>(std::vector<state::Override>{
            preferencesCacheProvider.overrideWithValue(cache),
            crashReporterProvider.overrideWithValue(m_reporter),
            secureStoreProvider.overrideWithValue(m_store),
            browserSessionProvider.overrideWithValue(std::make_shared<fakes::FakeBrowserSession>()),
            userManagerFactoryProvider.overrideWithValue(
                [manager](oidc::OidcConfig config, std::shared_ptr<oidc::SecureStore> tokens,
                          std::shared_ptr<oidc::BrowserSession>) -> std::unique_ptr<oidc::UserManager> {
                    *manager = std::make_shared<fakes::FakeUserManager>(std::move(config), std::move(tokens));
                    return std::make_unique<ForwardingUserManager>(*manager);
                })});
        state::Container::setForEngine(*qmlEngine(this), m_container.get());
        m_container->read(authProvider);
    }
    /// Stores a personal-space failure as the session would.
    Q_INVOKABLE void reportPersonalSpaceError()
    {
        m_container->read(connectionErrorProvider)->report(CriticalError(PersonalSpaceError{}));
    }
    Q_INVOKABLE bool hasError() const { return m_container->read(connectionErrorProvider)->hasError(); }
    /// The identity client's calls so far.
    Q_INVOKABLE QStringList identityCalls() const { return m_manager ? m_manager->calls : QStringList(); }
    /// The feedback texts that reached crash reporting.
    Q_INVOKABLE QStringList feedback() const
    {
        QStringList messages;
        for (const UserFeedback &entry : m_reporter->feedback)
            messages << entry.message;
        return messages;
    }

private:
    AppTexts *m_texts;
    std::shared_ptr<fakes::FakeCrashReporter> m_reporter;
    std::shared_ptr<oidc::MemorySecureStore> m_store;
    std::shared_ptr<fakes::FakeUserManager> m_manager;
    std::unique_ptr<state::Container> m_container;
};

}  // namespace
}  // namespace dorvo::shell

static void registerSessionQuickFixture()
{
    qmlRegisterType<dorvo::shell::SessionQuickFixture>("Dorvo.Test.Session", 1, 0, "SessionQuickFixture");
}
Q_COREAPP_STARTUP_FUNCTION(registerSessionQuickFixture)

#include "quick_fixture.moc"
