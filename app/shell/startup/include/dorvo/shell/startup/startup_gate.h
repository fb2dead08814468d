#pragma once

#include <dorvo/shell/services/auto_updater_client.h>
#include <dorvo/state/container.h>

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>
#include <vector>

namespace dorvo::shell {

/// The critical start-up: loads the remote configuration, waits for the session's first restore
/// and notes that no version check runs here. Never fails: an error is logged as "Critical
/// startup failed" and the group completes all the same. Stops quietly when `container` goes.
QCoro::Task<void> runCriticalStartup(QPointer<state::Container> container);

/// The background start-up, awaited by nobody: reloads the remote configuration, points
/// `updater` at the update feed, checks for updates in the background and every 3600 seconds,
/// starts the downloads service and the loading of the supported file types. The first error
/// ends the group and is logged as "Non-blocking startup tasks failed". Never fails.
QCoro::Task<void> runNonBlockingStartup(QPointer<state::Container> container, std::shared_ptr<AutoUpdaterClient> updater);

/// The start-up gate's state (the view is StartupGate.qml). Once complete it starts the
/// user-agent, connectivity, crash-reporting-user and downloads providers and keeps them, runs
/// the critical start-up and after it the background one, and opens when the critical group has
/// finished and neither the user agent nor the connectivity is loading any more. Opening builds
/// the gate's app, and the first frame is released as soon as the app is there (appShown); the
/// gate never closes again and has no time-out.
class StartupGateState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    /// The container; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// Both the user agent and the connectivity have left their loading state (once true, stays).
    Q_PROPERTY(bool dependenciesReady READ dependenciesReady NOTIFY dependenciesReadyChanged)
    /// The critical start-up has finished, successfully or not.
    Q_PROPERTY(bool criticalDone READ criticalDone NOTIFY criticalDoneChanged)
    /// The gate is open: the app is shown from now on.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit StartupGateState(QObject *parent = nullptr);
    ~StartupGateState() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);
    bool dependenciesReady() const { return m_dependenciesReady; }
    bool criticalDone() const { return m_criticalDone; }
    bool ready() const { return m_ready; }

    void classBegin() override {}
    void componentComplete() override;

    /// The view has built the app of an open gate (or failed to): the first frame is released
    /// now, with the app in it. Does nothing while the gate is closed, and after the first call.
    Q_INVOKABLE void appShown();

signals:
    void containerChanged();
    void dependenciesReadyChanged();
    void criticalDoneChanged();
    /// The gate opened: its view builds the app now and reports it with appShown().
    void readyChanged();

private:
    // Static, arguments by value: the gate may be gone when a group completes.
    static QCoro::Task<void> runGroups(QPointer<StartupGateState> gate, QPointer<state::Container> container,
                                       std::shared_ptr<AutoUpdaterClient> updater);
    void start();
    void checkDependencies();
    void finishCritical();
    void openIfReady();

    QPointer<state::Container> m_container;
    std::vector<state::Subscription> m_watches;
    bool m_complete = false;
    bool m_started = false;
    bool m_dependenciesReady = false;
    bool m_criticalDone = false;
    bool m_ready = false;
    bool m_appShown = false;
};

}  // namespace dorvo::shell
