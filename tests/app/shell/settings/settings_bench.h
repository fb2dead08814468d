#pragma once

#include <dorvo/router/router.h>
#include <dorvo/shell/app_texts.h>
#include <dorvo/state/container.h>
#include <dorvo/state/element.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace dorvo::shell {

namespace fakes {
class FakeDesktopServices;
class FakeUserManager;
}  // namespace fakes
namespace test_routing {
class RoutingFixture;
}

/// The settings screens' surroundings for views: the app's router in a container of a signed-in,
/// online user whose role, deployment and stored preferences the test chooses; fixed lists of the
/// user's groups and teamspaces; an identity client and desktop services that stay on the machine.
/// Each start() makes a fresh container and makes it the QML engine's; earlier ones live on until
/// the bench goes, so views a test left behind never reach a destroyed container.
class SettingsBench : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    /// The router of the current container.
    Q_PROPERTY(dorvo::router::Router *router READ router NOTIFY started)
    /// The texts of the current language; they follow the stored "language".
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts NOTIFY started)
    /// The current container.
    Q_PROPERTY(dorvo::state::Container *container READ container NOTIFY started)
    /// Every URL handed to the platform since the last start, fully encoded.
    Q_PROPERTY(QStringList openedUrls READ openedUrls)

public:
    explicit SettingsBench(QObject *parent = nullptr);
    ~SettingsBench() override;

    router::Router *router() const;
    AppTexts *texts() const { return m_texts; }
    state::Container *container() const;
    QStringList openedUrls() const;

    void classBegin() override {}
    void componentComplete() override;

    /// A fresh container. options: role ("ADMIN", "USER"; empty: no user details), onPremise
    /// (bool), width (the routes' window width, 1300 by default), language and themeMode (stored
    /// before the views start; absent: nothing stored).
    Q_INVOKABLE void start(const QVariantMap &options = {});
    /// Goes to `location` and lets the queued notices run.
    Q_INVOKABLE void go(const QString &location);
    /// The router's location.
    Q_INVOKABLE QString location() const;
    /// Whether the platform opens the links it is handed.
    Q_INVOKABLE void setOpenSucceeds(bool succeeds);
    /// The messages the application logger received since the last start.
    Q_INVOKABLE QStringList logMessages() const { return m_messages; }
    /// The identity client's calls since the last start.
    Q_INVOKABLE QStringList identityCalls() const;
    /// The stored text preference, or undefined when none is stored.
    Q_INVOKABLE QVariant storedPreference(const QString &key) const;
    /// Stores a text preference through the app's settings, as a writer elsewhere would.
    Q_INVOKABLE void storePreference(const QString &key, const QString &value);

signals:
    void started();

private:
    std::vector<std::unique_ptr<test_routing::RoutingFixture>> m_fixtures;
    /// The holds the root view keeps in the app: the texts follow the stored language only while held.
    std::vector<state::Subscription> m_holds;
    std::vector<std::shared_ptr<fakes::FakeUserManager>> m_managers;
    std::shared_ptr<fakes::FakeDesktopServices> m_desktop;
    QPointer<AppTexts> m_texts;
    QStringList m_messages;
    int m_listener = 0;
};

}  // namespace dorvo::shell
