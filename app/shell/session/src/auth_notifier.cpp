/*
 * Runs the signed-in session: it restores a stored user at start-up, signs in and out through the
 * OIDC user manager, and renews the access token shortly before it runs out. Tokens from the
 * manager pass through buildAuthModel, which fetches the user's details before the caller
 * publishes tokens and details together as one state. Signing out goes the other way and empties
 * the state before anything slow begins. The operations are coroutines, so the notifier can be
 * destroyed or its state changed during a wait, and what follows a wait has to allow for that.
 * Providers and a QML handle at the end pass the session on to the rest of the app.
 */
#include "dorvo/shell/session/auth_notifier.h"

#include "dorvo/shell/session/critical_error.h"
#include "session_texts.h"

#include <dorvo/api/client/endpoints/users.h>
#include <dorvo/api/model/company.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_settings.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/state/qml_operation.h>
#include <dorvo/ui_kit/result_handler.h>

#include <QTimer>
#include <QUrl>

namespace dorvo::shell {

using session_detail::localized;
using session_detail::stackTraceOf;

namespace {

// A token that expires within this margin is refreshed before it is used.
constexpr qint64 kRefreshMarginSeconds = 30;

// Used for the return from both sign-in and sign-out; the identity server has to know this exact
// address for each of them.
const QString kCallbackUri = QStringLiteral("ai.dorvo.app://oauth2callback");

// Also the answer when the notifier went away during a wait, so that its caller still gets a
// result and not an error message.
api::UiResponseModel cancelResult()
{
    return api::UiResponseModel(api::UiResponseType::cancel, localized(&AppLocalizations::sessionCancelled),
                                std::nullopt, nullptr, false);
}

api::UiResponseModel successResult(session_detail::TextOf text)
{
    return api::UiResponseModel(api::UiResponseType::success, localized(text));
}

api::UiResponseModel errorResult(api::LocalizedMessage message)
{
    return api::UiResponseModel(api::UiResponseType::error, std::move(message));
}

// Views pass an empty string for "none". Handed on as it is, an empty redirect would be refused by
// safeRedirectUrl and logged as blocked.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Reads one text through a pointer to its getter. The result is empty while nobody is signed in,
// so a caller cannot tell that from an empty field.
QString field(const std::optional<api::UserDetailsDto> &user, const std::string &(api::UserDetailsDto::*get)() const)
{
    return user ? QString::fromStdString(((*user).*get)()) : QString();
}

}  // namespace

// The one refresh in progress: its result, once there is one, and who waits for it.
struct AuthNotifier::PendingRefresh {
    // Unset while the refresh runs; awaitRefresh loops on it.
    std::optional<bool> result;
    state::detail::Waiters waiters;

    // The first result stands and later calls change nothing. It is stored before the wake-up,
    // because the woken coroutines look at it at once.
    void complete(bool value)
    {
        if (result)
            return;
        result = value;
        waiters.wakeAll();
    }
};

// The exception carries a function and not a finished text, since the language is known only when
// the message is shown.
UserDetailsFetchException UserDetailsFetchException::tokenInvalid()
{
    return UserDetailsFetchException([](const AppLocalizations &texts) { return texts.sessionLoginTokenInvalid(); });
}

UserDetailsFetchException UserDetailsFetchException::detailsFailed()
{
    return UserDetailsFetchException([](const AppLocalizations &texts) { return texts.sessionUserDetailsFailed(); });
}

api::LocalizedMessage UserDetailsFetchException::localizedMessage() const
{
    // The returned function holds its own copy of the builder, so it can be called after the
    // exception has been destroyed.
    MessageBuilder message = m_message;
    return [message](const api::MessageContext &context) { return message(session_detail::textsOf(context)); };
}

oidc::OidcConfig sessionOidcConfig(const QString &issuer, const QString &clientId)
{
    oidc::OidcConfig config;
    config.issuer = issuer;
    config.clientId = clientId;
    config.redirectUri = kCallbackUri;
    config.postLogoutRedirectUri = kCallbackUri;
    // "offline_access" is the scope that asks for a refresh token. Without such a token
    // refreshTokens can do nothing but sign the user out.
    config.scopes = {QStringLiteral("openid"), QStringLiteral("profile"), QStringLiteral("email"),
                     QStringLiteral("offline_access"), QStringLiteral("urn:zitadel:iam:user:resourceowner")};
    config.storeNamespace = QStringLiteral("oidc");
    return config;
}

const state::Provider<std::shared_ptr<oidc::SecureStore>> secureStoreProvider(
    QStringLiteral("secureStoreProvider"),
    [](state::Ref) -> std::shared_ptr<oidc::SecureStore> { return oidc::createChannelSecureStore(); },
    state::Lifetime::KeepAlive);

const state::Provider<std::shared_ptr<oidc::BrowserSession>> browserSessionProvider(
    QStringLiteral("browserSessionProvider"),
    [](state::Ref) -> std::shared_ptr<oidc::BrowserSession> { return oidc::createChannelBrowserSession(); },
    state::Lifetime::KeepAlive);

// userManagerProvider takes its factory from here instead of calling createUserManager directly,
// so another factory can be put in without touching it.
const state::Provider<UserManagerFactory> userManagerFactoryProvider(
    QStringLiteral("userManagerFactoryProvider"), [](state::Ref) -> UserManagerFactory { return &oidc::createUserManager; },
    state::Lifetime::KeepAlive);

// Builds the manager from watched values: a new issuer or client id disposes the old manager and
// creates another, which in turn makes AuthNotifier::build run again.
const state::Provider<std::shared_ptr<oidc::UserManager>> userManagerProvider(
    QStringLiteral("userManagerProvider"), [](state::Ref ref) -> std::shared_ptr<oidc::UserManager> {
        // Two selections: another setting (the API base URL) must not replace the user manager.
        const QString issuer = ref.watch(appSettingsProvider, [](AppSettings *const &settings) {
            return settings->authIssuer();
        });
        const QString clientId = ref.watch(appSettingsProvider, [](AppSettings *const &settings) {
            return settings->authClientId();
        });
        const UserManagerFactory create = ref.watch(userManagerFactoryProvider);
        std::shared_ptr<oidc::UserManager> manager =
            create(sessionOidcConfig(issuer, clientId), ref.watch(secureStoreProvider), ref.watch(browserSessionProvider));
        // The captured pointer keeps the manager alive until it has been disposed. A coroutine
        // that still holds its own copy then has a valid, though disposed, object.
        ref.onDispose([manager] {
            appLogger().info(QStringLiteral("Disposing UserManager"));
            manager->dispose();
        });
        return manager;
    });

// Expiry checks take the time from this function, so another clock can stand in for the system's.
// The default gives UTC.
const state::Provider<std::function<QDateTime()>> sessionClockProvider(
    QStringLiteral("sessionClockProvider"),
    [](state::Ref) -> std::function<QDateTime()> { return [] { return QDateTime::currentDateTimeUtc(); }; },
    state::Lifetime::KeepAlive);

AuthNotifier::AuthNotifier() = default;

AuthNotifier::~AuthNotifier() = default;

// Returns the signed-out state at once and leaves the restoring of a stored user to initialize, so
// nobody waits for storage or network here. It runs again whenever the user manager is replaced,
// which also drops the old session's state.
AuthModel AuthNotifier::build()
{
    m_clock = ref().read(sessionClockProvider);
    // Since build can run several times, the flag prevents a second connection, which would call
    // signOutLocally twice per change. It stays false after a failure, so the next build tries
    // again.
    if (!m_settingsConnected) {
        // The settings object lives for the whole run; the connection ends with this notifier.
        try {
            AppSettings *settings = ref().read(appSettingsProvider);
            connect(settings, &AppSettings::serverConfigAboutToChange, this, &AuthNotifier::signOutLocally);
            m_settingsConnected = true;
        } catch (const std::exception &error) {
            appLogger().error(QStringLiteral("Error during Auth initialization"), LogError(error),
                              stackTraceOf("AuthNotifier::build"));
        }
    }
    std::shared_ptr<oidc::UserManager> manager;
    try {
        // Watched, not read: a replaced manager has to start a new build and with it a new
        // initialisation.
        manager = ref().watch(userManagerProvider);
    } catch (const std::exception &error) {
        // No identity client (a broken configuration): signed out, and the start-up goes on.
        appLogger().error(QStringLiteral("Error during Auth initialization"), LogError(error),
                          stackTraceOf("AuthNotifier::build"));
        // Runs after build has returned, so woken waiters find the state in place. With this
        // notifier as context, the call is dropped if the notifier is destroyed first.
        QTimer::singleShot(0, this, [this] { completeInitialized(); });
        return {};
    }
    watchBrowserSession();
    // Deferred for the same reason: initialize sets the state, and the empty model returned below
    // must not come after it.
    QTimer::singleShot(0, this, [this, manager] {
        // Left running: it guards itself with this notifier's tokens.
        [[maybe_unused]] auto running = initialize(manager);
    });
    return {};
}

// Compares the user details alone, so a token refresh that brings the same details does not
// announce a change of user.
void AuthNotifier::stateUpdated(const AuthModel &previous)
{
    emitIfChanged(previous.userDetails, state().userDetails, &AuthNotifier::userDetailsChanged);
}

void AuthNotifier::watchBrowserSession()
{
    std::shared_ptr<oidc::BrowserSession> browser;
    try {
        browser = ref().read(browserSessionProvider);
    } catch (const std::exception &) {
        // Without a browser step nothing waits for it; sign-in reports the failure itself.
        return;
    }
    // A rebuild usually meets the same browser session again; connecting once more would pass each
    // change on twice.
    if (m_browser == browser.get())
        return;
    if (m_browser)
        disconnect(m_browser, nullptr, this, nullptr);
    m_browser = browser.get();
    if (m_browser)
        connect(m_browser, &oidc::BrowserSession::waitingChanged, this, &AuthNotifier::browserWaitingChanged);
    // browserWaiting now answers from a different object, so its value may have changed without
    // that object signalling anything.
    emit browserWaitingChanged();
}

// Restores the stored user: the manager loads it, buildAuthModel fetches the details, and an
// expired token is refreshed before initialisation counts as done. Without a stored user the model
// is empty and the session stays signed out.
QCoro::Task<void> AuthNotifier::initialize(std::shared_ptr<oidc::UserManager> manager)
{
    // Taken before the first wait. After a wait the notifier may be gone, and the token can still
    // be asked when members no longer can.
    const state::AliveToken alive = aliveToken();
    appLogger().info(QStringLiteral("Initializing Auth with UserManager"));
    std::exception_ptr failure;
    try {
        co_await m_scope.guard(manager->initialize());
        if (!alive)
            co_return;
        const AuthModel model = co_await buildAuthModel(manager->currentUser());
        if (!alive)
            co_return;
        // A user manager replaced meanwhile has its own initialisation; this one leaves the state alone.
        if (currentManager() == manager) {
            setState(model);
            // The check for details leaves out the signed-out case, in which ensureValidToken
            // would find no refresh token and start a needless logout.
            if (state().userDetails && !state().isTokenValid(now())) {
                appLogger().info(
                    QStringLiteral("User loaded from storage, but token is expired. Attempting refresh on startup."));
                co_await ensureValidToken();
                if (!alive)
                    co_return;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        appLogger().error(QStringLiteral("Error during Auth initialization"), LogError(failure),
                          stackTraceOf("AuthNotifier::initialize"));
    // Reached after a failure and after a manager change too; otherwise those waiting in
    // initialized() would hang at start-up.
    completeInitialized();
}

// Happens once per notifier: a later build does not reset the flag, so initialized() then returns
// immediately. The flag is set before the wake-up because the waiting loop tests it.
void AuthNotifier::completeInitialized()
{
    if (m_initialized)
        return;
    m_initialized = true;
    m_initializedWaiters->wakeAll();
}

QCoro::Task<void> AuthNotifier::initialized()
{
    const state::AliveToken alive = aliveToken();
    // The loop waits through this copy, not through the notifier, which may be destroyed
    // meanwhile. For the same reason the condition asks `alive` before it reads the member.
    const auto waiters = m_initializedWaiters;
    while (alive && !m_initialized)
        co_await waiters->wait();
}

// Gives null when the manager cannot be built, so callers need one null check in place of their
// own exception handling. The manager may change between two calls; an operation should keep the
// pointer it began with.
std::shared_ptr<oidc::UserManager> AuthNotifier::currentManager()
{
    try {
        return ref().read(userManagerProvider);
    } catch (const std::exception &) {
        return nullptr;
    }
}

// Falls back to the system clock as long as build has not yet supplied one.
QDateTime AuthNotifier::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

// Returns true when the token can be used, refreshing it first if needed. With an expiry of
// 12:00:00, a call at 11:59:30 still takes the token as it is (12:00:00 is not before 12:00:00),
// while one at 11:59:31 starts a refresh.
QCoro::Task<bool> AuthNotifier::ensureValidToken()
{
    const QDateTime at = now();
    if (state().isTokenValid(at)) {
        // Here the id token's expiry made the token valid; the margin is applied only to a stored
        // expiration.
        if (!state().accessTokenExpiration)
            co_return true;
        if (!(*state().accessTokenExpiration < at.addSecs(kRefreshMarginSeconds)))
            co_return true;
        appLogger().info(QStringLiteral("Token is valid but expires in <30 seconds. Triggering refresh."));
    }
    // Callers that come during a refresh share its result. Servers that rotate refresh tokens
    // accept each one once, so a second request in parallel could fail and end the session.
    if (m_pendingRefresh) {
        appLogger().debug(QStringLiteral("Refresh currently in progress. Waiting for existing future..."));
        co_return co_await m_scope.guard(awaitRefresh(m_pendingRefresh));
    }
    appLogger().info(QStringLiteral("Token is expired. initializing refresh lock."));
    const auto pending = std::make_shared<PendingRefresh>();
    // Set before the first wait. With no suspension between the check above and this line, two
    // callers cannot both start a refresh.
    m_pendingRefresh = pending;
    bool result = false;
    std::exception_ptr failure;
    try {
        result = co_await refreshTokens();
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the waiters wake, so that one of them asking again starts afresh and does not
    // join a finished refresh.
    if (m_pendingRefresh == pending)
        m_pendingRefresh.reset();
    // Also completed after an exception, with false, as the waiters would otherwise never resume.
    // The exception itself goes only to the caller that started the refresh.
    pending->complete(result);
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

// Takes the record by shared pointer, since the notifier drops its own reference before the result
// is set. The loop covers a wake-up without a result.
QCoro::Task<bool> AuthNotifier::awaitRefresh(std::shared_ptr<PendingRefresh> pending)
{
    while (!pending->result)
        co_await pending->waiters.wait();
    co_return *pending->result;
}

// Returns true only once the new tokens and details are in the state. A missing refresh token, an
// empty answer and an exception, including a failed fetch of the details, all end in logout and
// false.
QCoro::Task<bool> AuthNotifier::refreshTokens()
{
    const state::AliveToken alive = aliveToken();
    std::exception_ptr failure;
    try {
        if (!state().refreshToken) {
            appLogger().warning(QStringLiteral("No refresh token available. User needs to log in again."));
            co_await logout();
            co_return false;
        }
        const std::shared_ptr<oidc::UserManager> manager = currentManager();
        if (!manager)
            throw std::runtime_error("No identity client to refresh the tokens with");
        const std::optional<oidc::OidcUser> user = co_await m_scope.guard(manager->refresh());
        if (!alive)
            co_return false;
        if (!user) {
            appLogger().warning(QStringLiteral("Token refresh returned null user. Forcing logout."));
            co_await logout();
            co_return false;
        }
        appLogger().info(QStringLiteral("Token refresh successful."));
        AuthModel model = co_await buildAuthModel(user);
        if (!alive)
            co_return false;
        setState(std::move(model));
        co_return true;
    } catch (...) {
        // C++ does not allow co_await inside a catch block, so the exception is kept and the
        // logout awaited below.
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("Failed to refresh token"), LogError(failure), stackTraceOf("AuthNotifier::refreshTokens"));
    co_await logout();
    co_return false;
}

// Takes the token as an argument because buildAuthModel needs a client before the token has
// reached the state.
QCoro::Task<std::shared_ptr<api::ApiClient>> AuthNotifier::tokenClient(QString accessToken)
{
    // Fetched before the wait, so that the read afterwards does not go through the notifier.
    state::Container &container = ref().container();
    // The client needs the user agent, which may still be on its way at start-up.
    co_await m_scope.guard(container.future(userAgentProvider));
    co_return container.read(tokenApiClientProvider(accessToken));
}

// Turns the manager's user into a complete model but leaves the state to the caller. No user gives
// an empty model, which means signed out. Missing tokens throw tokenInvalid; other failures end as
// detailsFailed, so login has a message for each.
QCoro::Task<AuthModel> AuthNotifier::buildAuthModel(std::optional<oidc::OidcUser> user)
{
    if (!user)
        co_return AuthModel{};
    AuthModel model = AuthModel::fromTokens(*user);
    if (!model.accessToken || user->idToken.isEmpty())
        throw UserDetailsFetchException::tokenInvalid();
    const state::AliveToken alive = aliveToken();
    std::exception_ptr failure;
    try {
        const std::shared_ptr<api::ApiClient> client = co_await tokenClient(*model.accessToken);
        const api::ApiResponse<api::UserDetailsDto> response = co_await api::createUsersApi(*client).getMe(m_scope);
        if (!response.data)
            throw UserDetailsFetchException::detailsFailed();
        appLogger().debug(QStringLiteral("Fetched user details: ") + QString::fromStdString(response.data->toString()));
        // Checked before ref() is used again. The exception ends in the general handler below and
        // reaches the caller as detailsFailed.
        if (!alive)
            throw std::runtime_error("The session ended while the user's details were fetched");
        PersonalSpaceNotifier *space = ref().read(personalSpaceProvider);
        // Awaited before the model is returned, so the signed-in state is not published until this
        // is done. If it throws, the whole build fails.
        co_await space->load(*model.accessToken);
        model.userDetails = *response.data;
        co_return model;
    } catch (const UserDetailsFetchException &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().debug(QStringLiteral("User details could not be fetched"), LogError(failure));
    throw UserDetailsFetchException::detailsFailed();
}

// Lets through only a path inside the app and returns it unchanged. "/orders/5" passes; "orders/5"
// lacks the leading slash, and "//host/orders" would be read as an address on another host.
std::optional<QString> AuthNotifier::safeRedirectUrl(const QString &redirectUrl)
{
    if (!redirectUrl.startsWith(QLatin1Char('/')) || redirectUrl.startsWith(QStringLiteral("//")))
        return std::nullopt;
    const QUrl parsed(redirectUrl, QUrl::StrictMode);
    if (!parsed.isValid() || !parsed.scheme().isEmpty() || !parsed.host().isEmpty())
        return std::nullopt;
    return redirectUrl;
}

// Signs in through the browser and publishes the session only after the user's details have
// arrived. Failures come back as a result with a message and leave the state as it is.
QCoro::Task<api::UiResponseModel> AuthNotifier::login(std::optional<QString> email, std::optional<QString> redirectUrl)
{
    const state::AliveToken alive = aliveToken();
    appLogger().info(QStringLiteral("Starting OIDC login process"));
    // Put back when the user cancels or no user is returned, so an abandoned sign-in does not cost
    // an existing session.
    const AuthModel previous = state();
    std::optional<QString> kept;
    if (redirectUrl) {
        // A refused redirect does not stop the sign-in; it goes on without a target.
        kept = safeRedirectUrl(*redirectUrl);
        if (!kept)
            appLogger().warning(QStringLiteral("Blocked potentially unsafe redirectUrl: ") + *redirectUrl);
    }
    try {
        const std::shared_ptr<oidc::UserManager> manager = currentManager();
        if (!manager)
            throw std::runtime_error("No identity client to sign in with");
        const std::optional<oidc::OidcUser> user = co_await m_scope.guard(manager->signIn(email, kept));
        if (!alive)
            co_return cancelResult();
        if (!user) {
            appLogger().warning(QStringLiteral(
                "No user returned from login. This might indicate a cancellation or failure without an exception."));
            setState(previous);
            co_return cancelResult();
        }
        appLogger().info(QStringLiteral("Login successful."));
        AuthModel model = co_await buildAuthModel(user);
        if (!alive)
            co_return cancelResult();
        setState(std::move(model));
        co_return successResult(&AppLocalizations::sessionLoginSuccessful);
    } catch (const oidc::CancelledError &) {
        appLogger().info(QStringLiteral("Login was cancelled by the user."));
        if (alive)
            setState(previous);
        co_return cancelResult();
    } catch (const UserDetailsFetchException &error) {
        appLogger().error(QStringLiteral("Failed to fetch user details after login"), LogError(error),
                          stackTraceOf("AuthNotifier::login"));
        // The exception's own message tells a missing token from failed details, which the general
        // handler below could not do.
        co_return errorResult(error.localizedMessage());
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("An unexpected error occurred during login"), LogError(error),
                          stackTraceOf("AuthNotifier::login"));
        co_return errorResult(localized(&AppLocalizations::sessionLoginUnknownError));
    }
}

// Signs out in three steps: the state, the stored tokens, then the server's session through the
// browser. The user is signed out in the app after the first, so an error or cancel result does
// not mean that the session goes on.
QCoro::Task<api::UiResponseModel> AuthNotifier::logout()
{
    const state::AliveToken alive = aliveToken();
    appLogger().info(QStringLiteral("Starting OIDC logout process"));
    // The server's end of the session needs the id token after the state no longer has it.
    const std::optional<QString> idToken = state().idToken;
    // Comes before the first wait, so readers see the signed-out state at once, however long the
    // server takes.
    setState(AuthModel{});
    const std::shared_ptr<oidc::UserManager> manager = currentManager();
    if (!manager) {
        appLogger().error(QStringLiteral("Error during logout"), LogError(QStringLiteral("No identity client")),
                          stackTraceOf("AuthNotifier::logout"));
        co_return errorResult(localized(&AppLocalizations::sessionLogoutFailed));
    }
    // The stored tokens go before the browser opens: quitting while it waits must not leave the
    // user signed in at the next start.
    bool forgotten = true;
    try {
        co_await m_scope.guard(manager->forgetUser());
    } catch (const std::exception &error) {
        // Only noted here: the server's session should still be ended, and the failure is reported
        // after that.
        forgotten = false;
        appLogger().error(QStringLiteral("Error during logout"), LogError(error), stackTraceOf("AuthNotifier::logout"));
    }
    if (!alive)
        co_return cancelResult();
    try {
        // The server is told which session to end by its id token; without one this step is
        // skipped and the logout can still succeed.
        if (idToken && !idToken->isEmpty())
            co_await m_scope.guard(manager->endSession(*idToken));
    } catch (const oidc::CancelledError &) {
        appLogger().info(QStringLiteral("Logout was cancelled by the user."));
        // Cancelling the browser step counts as a plain cancel only if the stored tokens are gone.
        // If they are not, the user could be signed in again at the next start, so an error is
        // returned.
        co_return forgotten ? cancelResult() : errorResult(localized(&AppLocalizations::sessionLogoutFailed));
    } catch (const std::exception &error) {
        appLogger().error(QStringLiteral("Error during logout"), LogError(error), stackTraceOf("AuthNotifier::logout"));
        co_return errorResult(localized(&AppLocalizations::sessionLogoutFailed));
    }
    if (!forgotten)
        co_return errorResult(localized(&AppLocalizations::sessionLogoutFailed));
    appLogger().info(QStringLiteral("Logout successful"));
    co_return successResult(&AppLocalizations::sessionLogoutSuccessful);
}

// Fetches the details anew with the current token. Unlike ensureValidToken it neither refreshes an
// expired token nor signs out: it throws, and the caller decides.
QCoro::Task<api::UserDetailsDto> AuthNotifier::refreshUserDetails()
{
    const state::AliveToken alive = aliveToken();
    std::exception_ptr failure;
    try {
        const AuthModel current = state();
        if (!current.accessToken || !current.isTokenValid(now()))
            throw std::runtime_error("Cannot refresh user details: Access token is invalid or expired.");
        const std::shared_ptr<api::ApiClient> client = co_await tokenClient(*current.accessToken);
        const api::ApiResponse<api::UserDetailsDto> response = co_await api::createUsersApi(*client).getMe(m_scope);
        if (!response.data)
            throw std::runtime_error("Failed to refresh user details: API returned null.");
        if (alive) {
            // Starts from the state as it is now and not from `current`, so tokens refreshed
            // during the fetch are not overwritten by older ones.
            setState(state().withUserDetails(*response.data));
            appLogger().info(QStringLiteral("User details refreshed successfully from server."));
        }
        co_return *response.data;
    } catch (...) {
        failure = std::current_exception();
    }
    appLogger().error(QStringLiteral("Failed to refresh user details"), LogError(failure),
                      stackTraceOf("AuthNotifier::refreshUserDetails"));
    std::rethrow_exception(failure);
}

// Replaces the details and keeps the tokens, for callers that already have the server's answer.
void AuthNotifier::updateUserDetails(api::UserDetailsDto details)
{
    setState(state().withUserDetails(std::move(details)));
}

// Signs out without the browser and without ending the server's session. The state is empty when
// this returns; the stored user is erased in the background, with the manager held by the
// coroutine in case it is replaced.
void AuthNotifier::signOutLocally()
{
    appLogger().info(QStringLiteral("Server configuration changes: signing out locally"));
    setState(AuthModel{});
    if (const std::shared_ptr<oidc::UserManager> manager = currentManager())
        [[maybe_unused]] auto running = forgetStoredUser(manager);
}

QCoro::Task<void> AuthNotifier::forgetStoredUser(std::shared_ptr<oidc::UserManager> manager)
{
    try {
        co_await m_scope.guard(manager->forgetUser());
    } catch (const std::exception &error) {
        // Nobody awaits this task, so the log is where a failure shows.
        appLogger().error(QStringLiteral("Error during logout"), LogError(error),
                          stackTraceOf("AuthNotifier::forgetStoredUser"));
    }
}

api::MessageContext AuthNotifier::viewMessageContext()
{
    return session_detail::viewMessageContext(ref().container());
}

// Depends on the clock, so the answer can turn false without a change of state to announce it.
bool AuthNotifier::isLoggedIn() const
{
    return state().isTokenValid(now());
}

QString AuthNotifier::userId() const
{
    return field(state().userDetails, &api::UserDetailsDto::id);
}

QString AuthNotifier::email() const
{
    return field(state().userDetails, &api::UserDetailsDto::email);
}

QString AuthNotifier::firstName() const
{
    return field(state().userDetails, &api::UserDetailsDto::firstName);
}

QString AuthNotifier::lastName() const
{
    return field(state().userDetails, &api::UserDetailsDto::lastName);
}

// Trimming removes the joining space when a name is missing: "Ada" and "" give "Ada", and two
// empty names give an empty text.
QString AuthNotifier::displayName() const
{
    return (firstName() + QLatin1Char(' ') + lastName()).trimmed();
}

bool AuthNotifier::browserWaiting() const
{
    return m_browser && m_browser->waiting();
}

void AuthNotifier::cancelBrowserStep()
{
    if (m_browser)
        m_browser->cancel();
}

const state::NotifierProvider<AuthNotifier> authProvider(
    QStringLiteral("authProvider"), [](state::Ref) { return std::make_unique<AuthNotifier>(); },
    state::Lifetime::KeepAlive);

// Selects the token alone, so a change of the user's details does not disturb its readers.
const state::Provider<std::optional<QString>> currentAccessTokenProvider(
    QStringLiteral("currentAccessTokenProvider"), [](state::Ref ref) {
        return ref.watch(authProvider, [](AuthNotifier *const &auth) { return auth->state().accessToken; });
    });

// Worked out anew when the notifier changes, not as time passes; code about to send a request
// should await ensureValidToken instead.
const state::Provider<bool> isLoggedInProvider(QStringLiteral("isLoggedInProvider"), [](state::Ref ref) {
    return ref.watch(authProvider, [](AuthNotifier *const &auth) { return auth->isLoggedIn(); });
});

// Without a notifier these methods answer as if nobody were signed in.
QCoro::Task<bool> AuthNotifierSessionAuth::ensureValidToken()
{
    if (!m_auth)
        co_return false;
    co_return co_await m_auth->ensureValidToken();
}

std::optional<QString> AuthNotifierSessionAuth::currentAccessToken() const
{
    return m_auth ? m_auth->state().accessToken : std::nullopt;
}

// Does not wait for the logout and drops its result; logout logs its own failures.
void AuthNotifierSessionAuth::startLogout()
{
    if (m_auth)
        [[maybe_unused]] auto running = m_auth->logout();
}

namespace {

// Takes both arguments by value, so they live in the coroutine for as long as the operation runs.
QCoro::Task<ui_kit::UiResult> asUiResult(QCoro::Task<api::UiResponseModel> operation, api::MessageContext context)
{
    co_return api::toUiResult(co_await std::move(operation), context);
}

// A handle without a container (a view outside the app) still settles its caller.
QCoro::Task<ui_kit::UiResult> sessionUnavailable()
{
    co_return ui_kit::UiResult::failure(QStringLiteral("The session is not available"));
}

}  // namespace

// Gives the view something to wait for in either case: without a notifier it settles with a
// failure. Empty arguments mean no e-mail address and no redirect.
QCoro::QmlTask AuthHandle::login(const QString &email, const QString &redirectUrl)
{
    AuthNotifier *auth = notifier();
    if (!auth)
        return state::qmlOperation<ui_kit::UiResult>(this, sessionUnavailable());
    return state::qmlOperation<ui_kit::UiResult>(
        auth, asUiResult(auth->login(nonEmpty(email), nonEmpty(redirectUrl)), auth->viewMessageContext()));
}

QCoro::QmlTask AuthHandle::logout()
{
    AuthNotifier *auth = notifier();
    if (!auth)
        return state::qmlOperation<ui_kit::UiResult>(this, sessionUnavailable());
    return state::qmlOperation<ui_kit::UiResult>(auth, asUiResult(auth->logout(), auth->viewMessageContext()));
}

}  // namespace dorvo::shell

#include "dorvo/shell/session/moc_auth_notifier.cpp"
