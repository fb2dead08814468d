#pragma once

#include "dorvo/shell/login/deployment_link.h"
#include "dorvo/shell/login/login_session.h"

#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/app_texts.h>
#include <dorvo/state/container.h>
#include <dorvo/state/element.h>

#include <QCoroQmlTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace dorvo::shell {

/// What the login screen and the on-premise sheet read and do: the texts, the server settings,
/// the legal links of the remote configuration, the sign-in with its browser step, and a set-up
/// link's servers waiting for confirmation. It holds its providers from its completion to its end.
class LoginController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    /// The container to read from; by default the one set for the QML engine.
    Q_PROPERTY(dorvo::state::Container *container READ container WRITE setContainer NOTIFY containerChanged)
    /// The texts of the current language.
    Q_PROPERTY(dorvo::shell::AppTexts *texts READ texts NOTIFY containerChanged)
    /// Whether the stored servers make this an on-premise client.
    Q_PROPERTY(bool isOnPremise READ isOnPremise NOTIFY settingsChanged)
    /// Whether any server value differs from the built-in deployment.
    Q_PROPERTY(bool isCustomServerConfigured READ isCustomServerConfigured NOTIFY settingsChanged)
    /// The API base URL in use.
    Q_PROPERTY(QString apiBaseUrl READ apiBaseUrl NOTIFY settingsChanged)
    /// The client id in use.
    Q_PROPERTY(QString authClientId READ authClientId NOTIFY settingsChanged)
    /// The issuer in use.
    Q_PROPERTY(QString authIssuer READ authIssuer NOTIFY settingsChanged)
    /// The client's privacy policy page.
    Q_PROPERTY(QString privacyPolicyUrl READ privacyPolicyUrl NOTIFY linksChanged)
    /// The client's terms page.
    Q_PROPERTY(QString termsUrl READ termsUrl NOTIFY linksChanged)
    /// True while the sign-in waits for the browser.
    Q_PROPERTY(bool waitingForBrowser READ waitingForBrowser NOTIFY waitingForBrowserChanged)
    /// A set-up link's servers waiting for the user's answer.
    Q_PROPERTY(dorvo::shell::PendingDeploymentNotifier *pendingDeployment READ pendingDeployment NOTIFY containerChanged)

public:
    explicit LoginController(QObject *parent = nullptr);
    ~LoginController() override;

    state::Container *container() const { return m_container; }
    void setContainer(state::Container *container);
    AppTexts *texts() const;
    bool isOnPremise() const { return m_settings && m_settings->isOnPremise(); }
    bool isCustomServerConfigured() const { return m_settings && m_settings->isCustomServerConfigured(); }
    QString apiBaseUrl() const { return m_settings ? m_settings->apiBaseUrl() : QString(); }
    QString authClientId() const { return m_settings ? m_settings->authClientId() : QString(); }
    QString authIssuer() const { return m_settings ? m_settings->authIssuer() : QString(); }
    QString privacyPolicyUrl() const { return m_privacyPolicyUrl; }
    QString termsUrl() const { return m_termsUrl; }
    bool waitingForBrowser() const;
    PendingDeploymentNotifier *pendingDeployment() const { return m_pending; }

    /// Whether `url` may be saved as a server address.
    Q_INVOKABLE bool isAllowedServerUrl(const QString &url) const;
    /// Saves the three server values; settles with "Configuration saved successfully" once they are
    /// written, or an error with the reason (an insecure address, a failed write).
    Q_INVOKABLE QCoro::QmlTask saveServerConfig(const QString &apiBaseUrl, const QString &clientId,
                                                const QString &issuer);
    /// Removes the stored server values; settles as saveServerConfig() does.
    Q_INVOKABLE QCoro::QmlTask clearServerConfig();
    /// Starts the sign-in (an empty text counts as none); settles with the session's result.
    Q_INVOKABLE QCoro::QmlTask login(const QString &email, const QString &redirectUrl);
    /// Cancels the browser step the sign-in waits for.
    Q_INVOKABLE void cancelBrowser();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void containerChanged();
    void settingsChanged();
    void linksChanged();
    void waitingForBrowserChanged();

private:
    void attach();
    void detach();
    void readLinks();

    QPointer<state::Container> m_container;
    bool m_complete = false;
    std::vector<state::Subscription> m_holds;
    QPointer<AppSettings> m_settings;
    QPointer<QObject> m_textsNotifier;
    QPointer<PendingDeploymentNotifier> m_pending;
    QPointer<oidc::BrowserSession> m_browser;
    std::shared_ptr<LoginSession> m_session;
    QPointer<state::NotifierBase> m_config;
    QString m_privacyPolicyUrl;
    QString m_termsUrl;
};

}  // namespace dorvo::shell
