#pragma once

#include <dorvo/shell/hosted_services.h>
#include <dorvo/shell/login/login_session.h>
#include <dorvo/shell/memory_preferences_store.h>
#include <dorvo/state/container.h>

#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace dorvo::shell::testing {

/// A browser step that waits until the test answers or cancels it.
class FakeBrowserSession final : public oidc::BrowserSession {
    Q_OBJECT

public:
    using BrowserSession::BrowserSession;
    bool waiting() const override { return m_waiting; }
    QCoro::Task<QUrl> authenticate(QUrl url, QString callbackScheme) override;
    void cancel() override;
    void setWaiting(bool waiting);
    int cancels = 0;

private:
    bool m_waiting = false;
};

/// A session whose sign-in waits for the test's answer (or for the browser step's cancel).
class FakeLoginSession final : public LoginSession {
public:
    QCoro::Task<ui_kit::UiResult> login(std::optional<QString> email, std::optional<QString> redirectUrl) override;
    oidc::BrowserSession *browserSession() const override { return m_browser.get(); }
    /// Ends the waiting sign-in with `result`.
    void finish(const ui_kit::UiResult &result);

    QStringList calls;  ///< "email|redirect" per sign-in, "-" for none

private:
    std::unique_ptr<FakeBrowserSession> m_browser = std::make_unique<FakeBrowserSession>();
    std::shared_ptr<QPromise<ui_kit::UiResult>> m_answer;
    friend class FakeBrowserSession;
};

/// The login views' surroundings for Qt Quick tests: the app's container over an in-memory
/// preferences store, hosted services that count switch-offs, and a fake session. Set for the
/// engine, so the views' controllers find it.
class LoginTestBed : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(dorvo::state::Container *container READ container NOTIFY containerChanged)
    Q_PROPERTY(int switchOffs READ switchOffs NOTIFY changed)
    Q_PROPERTY(QStringList loginCalls READ loginCalls NOTIFY changed)
    Q_PROPERTY(int browserCancels READ browserCancels NOTIFY changed)

public:
    explicit LoginTestBed(QObject *parent = nullptr);
    ~LoginTestBed() override;

    state::Container *container() const { return m_container.get(); }
    int switchOffs() const;
    QStringList loginCalls() const { return m_session->calls; }
    int browserCancels() const;

    /// A fresh container: the language and the stored preferences given.
    Q_INVOKABLE void reset(const QString &language, const QVariantMap &stored = {});
    /// The text stored under `key` in the platform store, or undefined.
    Q_INVOKABLE QVariant stored(const QString &key) const;
    /// Makes the store's following writes fail.
    Q_INVOKABLE void failWrites(bool fail);
    /// Ends the waiting sign-in: "success", "error" (with `message`) or "cancel".
    Q_INVOKABLE void finishLogin(const QString &type, const QString &message = {});

    void classBegin() override {}
    void componentComplete() override;

signals:
    void containerChanged();
    void changed();

private:
    void useContainer();

    std::shared_ptr<MemoryPreferencesStore> m_store;
    std::shared_ptr<HostedServices> m_hosted;
    std::shared_ptr<FakeLoginSession> m_session;
    std::unique_ptr<state::Container> m_container;
};

}  // namespace dorvo::shell::testing
