#pragma once

#include "dorvo/shell/session/auth_model.h"

#include <dorvo/api/client/api_client.h>
#include <dorvo/api/client/response_model.h>
#include <dorvo/api/client/shell_services.h>
#include <dorvo/http/request_scope.h>
#include <dorvo/oidc/browser_session.h>
#include <dorvo/oidc/secure_store.h>
#include <dorvo/oidc/user_manager.h>
#include <dorvo/state/notifier.h>
#include <dorvo/state/providers.h>
#include <dorvo/state/qml_base.h>
#include <dorvo/state/qml_handle.h>

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace dorvo::shell {

class AppLocalizations;

/// A sign-in that could not be completed with the user's details; its message says why.
class UserDetailsFetchException : public std::exception {
public:
    using MessageBuilder = std::function<QString(const AppLocalizations &)>;

    explicit UserDetailsFetchException(MessageBuilder message) : m_message(std::move(message)) {}
    /// The tokens are incomplete: "The login token is invalid. …"
    static UserDetailsFetchException tokenInvalid();
    /// "/users/me" gave nothing or failed: "Failed to fetch user details. …"
    static UserDetailsFetchException detailsFailed();

    /// "UserDetailsFetchException"
    const char *what() const noexcept override { return "UserDetailsFetchException"; }
    /// The message in the language of `texts`.
    QString message(const AppLocalizations &texts) const { return m_message(texts); }
    /// The message as a result carries it.
    api::LocalizedMessage localizedMessage() const;

private:
    MessageBuilder m_message;
};

/// The configuration of the identity client for `issuer` and `clientId`.
oidc::OidcConfig sessionOidcConfig(const QString &issuer, const QString &clientId);

/// The token store of the identity client (the host's secure storage; tests override it).
extern const state::Provider<std::shared_ptr<oidc::SecureStore>> secureStoreProvider;
/// The browser step of sign-in and sign-out (the host's web-authentication session; tests override it).
extern const state::Provider<std::shared_ptr<oidc::BrowserSession>> browserSessionProvider;
/// Makes an identity client (oidc::createUserManager; tests override it with a fake).
using UserManagerFactory = std::function<std::unique_ptr<oidc::UserManager>(
    oidc::OidcConfig, std::shared_ptr<oidc::SecureStore>, std::shared_ptr<oidc::BrowserSession>)>;
extern const state::Provider<UserManagerFactory> userManagerFactoryProvider;
/// The identity client for the issuer and client id of the settings; rebuilt when either of them
/// changes, and only then. Creating it contacts no server.
extern const state::Provider<std::shared_ptr<oidc::UserManager>> userManagerProvider;
/// The session's clock (tests override it to put token expirations at exact distances).
extern const state::Provider<std::function<QDateTime()>> sessionClockProvider;

/// The session: restores a stored sign-in at start, signs users in and out, and refreshes the
/// access token on demand. Every API request waits for ensureValidToken().
class AuthNotifier : public DORVO_QML_BASE(dorvo::state::NotifierBase, state::Notifier<AuthModel>) {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("held through AuthHandle")
    /// True while the access token is valid.
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY stateChanged)
    /// True while the signed-in user's details are known.
    Q_PROPERTY(bool hasUserDetails READ hasUserDetails NOTIFY userDetailsChanged)
    /// The signed-in user's id, e-mail address and names; empty while signed out.
    Q_PROPERTY(QString userId READ userId NOTIFY userDetailsChanged)
    Q_PROPERTY(QString email READ email NOTIFY userDetailsChanged)
    Q_PROPERTY(QString firstName READ firstName NOTIFY userDetailsChanged)
    Q_PROPERTY(QString lastName READ lastName NOTIFY userDetailsChanged)
    /// First and last name joined by a space, trimmed.
    Q_PROPERTY(QString displayName READ displayName NOTIFY userDetailsChanged)
    /// True while a browser step (sign-in or sign-out) waits for the browser.
    Q_PROPERTY(bool browserWaiting READ browserWaiting NOTIFY browserWaitingChanged)

public:
    AuthNotifier();
    ~AuthNotifier() override;

    /// True when a valid access token is in the state now: at once while it is valid for at
    /// least 30 more seconds; otherwise after a refresh, which every concurrent caller shares.
    /// A refresh that cannot be had signs the user out and gives false.
    QCoro::Task<bool> ensureValidToken();
    /// The model of an identity-server user, with the user's details from "/users/me" and the
    /// personal space loaded; the empty model for none. Throws UserDetailsFetchException.
    QCoro::Task<AuthModel> buildAuthModel(std::optional<oidc::OidcUser> user);
    /// Signs in through the browser; `redirectUrl` is passed on only when it is a local path.
    /// Success, error (with the reason) or cancel; a cancelled sign-in restores the state before.
    QCoro::Task<api::UiResponseModel> login(std::optional<QString> email = std::nullopt,
                                            std::optional<QString> redirectUrl = std::nullopt);
    /// Signs out: the state is emptied and the stored tokens forgotten first, then the session
    /// is ended at the identity server. The user is signed out locally whatever the result says.
    QCoro::Task<api::UiResponseModel> logout();
    /// The user's details fetched again with the current token (no refresh is tried); fails
    /// without a network call when the token is not valid.
    QCoro::Task<api::UserDetailsDto> refreshUserDetails();
    /// Replaces the user's details; tokens and expiration stay.
    void updateUserDetails(api::UserDetailsDto details);

    /// Completes once the first initialisation has ended, successfully or not.
    QCoro::Task<void> initialized();
    /// Whether the first initialisation has ended.
    bool isInitialized() const { return m_initialized; }

    /// The local path `redirectUrl` names, or none when it is anything else (another host, a
    /// scheme, "//host", a relative path, text that does not parse).
    static std::optional<QString> safeRedirectUrl(const QString &redirectUrl);

    /// The language the views show (the language setting), for the results handed to them.
    api::MessageContext viewMessageContext();

    /// Whether the access token is valid at the session clock's now.
    bool isLoggedIn() const;
    bool hasUserDetails() const { return state().userDetails.has_value(); }
    QString userId() const;
    QString email() const;
    QString firstName() const;
    QString lastName() const;
    QString displayName() const;
    bool browserWaiting() const;
    /// Cancels the browser step that is waiting, if any.
    Q_INVOKABLE void cancelBrowserStep();

signals:
    void userDetailsChanged();
    void browserWaitingChanged();

protected:
    AuthModel build() override;
    void stateUpdated(const AuthModel &previous) override;

private:
    struct PendingRefresh;

    static QCoro::Task<bool> awaitRefresh(std::shared_ptr<PendingRefresh> pending);
    QCoro::Task<void> initialize(std::shared_ptr<oidc::UserManager> manager);
    QCoro::Task<bool> refreshTokens();
    QCoro::Task<bool> signOutAfterFailedRefresh();
    QCoro::Task<void> forgetStoredUser(std::shared_ptr<oidc::UserManager> manager);
    QCoro::Task<std::shared_ptr<api::ApiClient>> tokenClient(QString accessToken);
    void signOutLocally();
    void completeInitialized();
    void watchBrowserSession();
    std::shared_ptr<oidc::UserManager> currentManager();
    QDateTime now() const;

    http::RequestScope m_scope;
    std::shared_ptr<PendingRefresh> m_pendingRefresh;
    std::shared_ptr<state::detail::Waiters> m_initializedWaiters = std::make_shared<state::detail::Waiters>();
    bool m_initialized = false;
    QPointer<oidc::BrowserSession> m_browser;
    bool m_settingsConnected = false;
    std::function<QDateTime()> m_clock;
};

/// The session; lives for the whole run.
extern const state::NotifierProvider<AuthNotifier> authProvider;
/// The current access token, or none; its readers hear only of a change of the token.
extern const state::Provider<std::optional<QString>> currentAccessTokenProvider;
/// Whether the session's access token is valid, recomputed at every change of the session.
extern const state::Provider<bool> isLoggedInProvider;

/// The API client's view of the session: the auth notifier's token rule, its current token and
/// its sign-out (started by a 401 answer).
class AuthNotifierSessionAuth final : public api::SessionAuth {
public:
    explicit AuthNotifierSessionAuth(AuthNotifier *auth) : m_auth(auth) {}

    QCoro::Task<bool> ensureValidToken() override;
    std::optional<QString> currentAccessToken() const override;
    void startLogout() override;

private:
    QPointer<AuthNotifier> m_auth;
};

/// A view's typed hold on the session, with the session's operations for views; each settles
/// with a UiResult.
class AuthHandle : public DORVO_QML_BASE(dorvo::state::HandleBase, state::NotifierHandle<AuthNotifier>) {
    Q_OBJECT
    QML_ELEMENT
    /// The held session, or null.
    Q_PROPERTY(dorvo::shell::AuthNotifier *notifier READ notifier NOTIFY notifierChanged)

public:
    explicit AuthHandle(QObject *parent = nullptr) : NotifierHandle(authProvider, parent) {}

    /// Signs in (empty texts count as none); settles with the sign-in's result.
    Q_INVOKABLE QCoro::QmlTask login(const QString &email = {}, const QString &redirectUrl = {});
    /// Signs out; settles with the sign-out's result.
    Q_INVOKABLE QCoro::QmlTask logout();
};

}  // namespace dorvo::shell
