/*
 * Signs a user in with the authorization code flow and PKCE, keeps the tokens in the secure store
 * and renews them before they expire. A sign-in runs from discovery through the browser to the
 * token endpoint; it and a refresh both end in storeUser, which writes the store, publishes m_user
 * and sets the timer again. Members can change during a co_await, so m_generation lets initialize
 * and runRefresh discard what they waited for when the user has changed. Waits on the store, the
 * network and the browser are tied to m_scope, which dispose() ends.
 */
#include "dorvo/oidc/user_manager.h"

#include "dorvo/http/http_client.h"
#include "dorvo/oidc/oidc_error.h"
#include "protocol.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

#include <climits>
#include <coroutine>
#include <exception>
#include <vector>

namespace dorvo::oidc {

namespace {

Q_LOGGING_CATEGORY(lcOidc, "dorvo.oidc")

struct Endpoints {
    QString authorization;
    QString token;
    // None when the server names no such endpoint; endSession then returns without opening the
    // browser.
    std::optional<QString> endSession;
};

// One refresh that every caller arriving while it runs shares: with rotating refresh tokens a
// second request with the same token would be refused and look like a revoked sign-in.
struct SharedRefresh {
    bool done = false;
    std::optional<OidcUser> user;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    // The outcome is complete before the first waiter resumes, since a waiter runs right inside
    // this call. The list is moved out first, so the loop walks a local vector that resumed code
    // cannot change. Later calls are ignored, which lets dispose() and runRefresh both settle.
    void settle(std::optional<OidcUser> result, std::exception_ptr failure)
    {
        if (done)
            return;
        done = true;
        user = std::move(result);
        error = std::move(failure);
        for (auto waiter : std::exchange(waiters, {}))
            waiter.resume();
    }
};

// The raw pointer is enough because the awaiting coroutine, awaitRefresh, holds a shared_ptr in
// its own frame. A caller that comes after the settling does not suspend at all.
struct SharedRefreshAwaiter {
    SharedRefresh *shared;
    bool await_ready() const noexcept { return shared->done; }
    void await_suspend(std::coroutine_handle<> waiter) { shared->waiters.push_back(waiter); }
    void await_resume() const noexcept {}
};

QCoro::Task<std::optional<OidcUser>> awaitRefresh(std::shared_ptr<SharedRefresh> shared)
{
    co_await SharedRefreshAwaiter{shared.get()};
    if (shared->error)
        std::rethrow_exception(shared->error);
    // A copy: QCoro moves from an lvalue given to co_return, and every waiter reads this one.
    std::optional<OidcUser> user = shared->user;
    co_return user;
}

// The browser's answer or the end of the waiting time, whichever comes first.
struct RedirectRace {
    // Once settled, a race with neither redirect nor error means that the time ran out.
    std::optional<QUrl> redirect;
    std::exception_ptr error;
    bool settled = false;
    // Null until redirectWithin suspends, so a step that ends earlier only marks the race as
    // settled.
    std::coroutine_handle<> waiter;
    QTimer timer;

    void settle()
    {
        if (settled)
            return;
        // Set before the waiter resumes, so that a late browser answer or timeout finds the race
        // decided and returns. The handle is taken out as well, because resuming a coroutine twice
        // is undefined.
        settled = true;
        timer.stop();
        if (auto resume = std::exchange(waiter, {}))
            resume.resume();
    }
};

struct RedirectRaceAwaiter {
    RedirectRace *race;
    bool await_ready() const noexcept { return race->settled; }
    void await_suspend(std::coroutine_handle<> waiter) { race->waiter = waiter; }
    void await_resume() const noexcept {}
};

// Shares ownership of the race because the step can outlast the wait: after a timeout
// redirectWithin is gone, but the late answer still reads `settled` here before it is dropped.
// Every exception is caught and put into the race, since no one awaits this task.
QCoro::Task<void> followBrowserStep(QCoro::Task<QUrl> step, std::shared_ptr<RedirectRace> race)
{
    try {
        QUrl redirect = co_await std::move(step);
        if (!race->settled)
            race->redirect = std::move(redirect);
    } catch (...) {
        if (!race->settled)
            race->error = std::current_exception();
    }
    race->settle();
}

// Completes with the redirect, rethrows the step's failure, or completes with none once `limit`
// has passed without either; the step itself is left running.
QCoro::Task<std::optional<QUrl>> redirectWithin(QCoro::Task<QUrl> step, std::chrono::milliseconds limit)
{
    auto race = std::make_shared<RedirectRace>();
    race->timer.setSingleShot(true);
    race->timer.setTimerType(Qt::PreciseTimer);
    // The lambda takes a raw pointer on purpose: a shared_ptr would make the race own itself
    // through its timer and never be freed. The timer is a member of the race, so the callback
    // cannot outlive it.
    QObject::connect(&race->timer, &QTimer::timeout, &race->timer, [raw = race.get()] { raw->settle(); });
    // A QCoro task starts running at once, so the step may already have settled the race when this
    // call returns. The check below then skips both the timer and the wait, which nothing would
    // end any more.
    followBrowserStep(std::move(step), race);
    if (!race->settled) {
        race->timer.start(limit);
        co_await RedirectRaceAwaiter{race.get()};
    }
    if (race->error)
        std::rethrow_exception(race->error);
    co_return std::move(race->redirect);
}

// Prefers the status the server answered with, such as "HTTP 503"; without an answer, the kind of
// failure is named.
std::string describeFailure(const http::HttpError &error)
{
    if (error.response() && error.response()->statusCode)
        return "HTTP " + std::to_string(*error.response()->statusCode);
    return http::kindName(error.kind());
}

// An empty string counts as missing, so a discovery document with an empty "token_endpoint" is
// refused just like one without it.
std::optional<QString> textMember(const nlohmann::ordered_json &object, const char *name)
{
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string() || found->get<std::string>().empty())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// An endpoint may bring its own query, which is kept: "/authorize?tenant=a" continues with
// "&response_type=code". Strict parsing turns a malformed endpoint into an invalid URL, which the
// callers check for before they open the browser.
QUrl withQuery(const QString &endpoint, const http::Query &query)
{
    const QString text = endpoint + (endpoint.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
                         http::encodeQuery(query);
    return QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
}

// After dispose() the operations throw an OidcError through ensureLive, which reaches the caller
// when the task is awaited. currentUser() still answers from m_user, and a second dispose() does
// nothing.
class OidcUserManager final : public UserManager {
public:
    OidcUserManager(OidcConfig config, std::shared_ptr<SecureStore> store, std::shared_ptr<BrowserSession> browser)
        : m_config(std::move(config))
        , m_store(std::move(store))
        , m_browser(std::move(browser))
        , m_requests(std::make_unique<http::RequestScope>())
        , m_scope(m_requests->token())
    {
        m_http.setBaseHeader("Accept", "application/json");
        m_refreshTimer.setSingleShot(true);
        m_refreshTimer.setTimerType(Qt::PreciseTimer);
        // The timer is also the context object, so the connection ends with this member and the
        // callback cannot run on a destroyed manager.
        QObject::connect(&m_refreshTimer, &QTimer::timeout, &m_refreshTimer, [this] { refreshInBackground(); });
    }

    ~OidcUserManager() override { dispose(); }

    QCoro::Task<void> initialize() override
    {
        ensureLive();
        // Taken before the wait, to be compared after it.
        const quint64 generation = m_generation;
        const std::optional<QString> stored = co_await guard(m_store->read(userKey()));
        // A sign-in or sign-out that finished meanwhile is newer than what was stored.
        if (generation != m_generation || !stored)
            co_return;
        auto user = detail::parseStoredUser(*stored);
        if (!user) {
            qCWarning(lcOidc) << "The stored sign-in could not be read and is dropped";
            // Removed from the store too, or each later start would meet the same unreadable
            // entry.
            co_await guard(m_store->remove(userKey()));
            co_return;
        }
        // Restoring a user does not advance m_generation. If its token is already due,
        // scheduleRefresh sets a wait of zero and the renewal starts from the event loop.
        m_user = std::move(user);
        scheduleRefresh();
    }

    std::optional<OidcUser> currentUser() const override { return m_user; }

    // Nothing is stored or published until the state and the nonce have both been checked, so a
    // sign-in that fails on the way leaves the current user as it was.
    QCoro::Task<std::optional<OidcUser>> signIn(std::optional<QString> loginHint,
                                                std::optional<QString> returnLocation) override
    {
        ensureLive();
        // Where the app goes after signing in is the caller's business: the identity server only
        // ever sends the browser back to the redirect URI, so the location is not sent anywhere.
        Q_UNUSED(returnLocation)
        const Endpoints endpoints = co_await discover();

        // Each value guards another leg. The verifier stays here until the token request, with
        // only its hash going through the browser; the state comes back in the redirect; the nonce
        // comes back inside the id token. 32 bytes give a verifier of 43 characters, the shortest
        // PKCE allows.
        const QString verifier = detail::randomToken(32);
        const QString state = detail::randomToken(24);
        const QString nonce = detail::randomToken(24);
        http::Query query{{"response_type", std::string("code")},
                          {"client_id", m_config.clientId.toStdString()},
                          {"redirect_uri", m_config.redirectUri.toStdString()},
                          {"scope", m_config.scopes.join(QLatin1Char(' ')).toStdString()},
                          {"state", state.toStdString()},
                          {"nonce", nonce.toStdString()},
                          {"code_challenge", detail::pkceChallenge(verifier).toStdString()},
                          {"code_challenge_method", std::string("S256")}};
        if (loginHint && !loginHint->isEmpty())
            query.emplace_back("login_hint", loginHint->toStdString());
        const QUrl authorizeUrl = withQuery(endpoints.authorization, query);
        if (!authorizeUrl.isValid())
            throw OidcError("The identity server's authorization endpoint is not a valid URL");

        // The browser session is handed the redirect URI's scheme alone: "app.example" for
        // "app.example:/callback".
        const QUrl redirect = co_await browserStep(authorizeUrl, QUrl(m_config.redirectUri).scheme());
        // The query is taken still encoded because decodeQuery splits at "&" before it decodes; an
        // escaped "%26" inside a value would otherwise cut that value in two.
        const auto answer = detail::decodeQuery(redirect.query(QUrl::FullyEncoded).toUtf8());
        const auto value = [&answer](const char *name) {
            const auto found = answer.find(QString::fromLatin1(name));
            return found == answer.end() ? QString() : found->second;
        };
        // Checked before anything else: an answer meant for another sign-in (or forged) must not
        // be acted on, not even to report its error.
        if (value("state") != state)
            throw OidcError("The sign-in answer does not belong to this sign-in: its state differs");
        if (!value("error").isEmpty()) {
            const std::string code = detail::printableErrorCode(value("error").toStdString());
            throw OidcError("The identity server refused the sign-in (" + code + ")", code);
        }
        const QString code = value("code");
        if (code.isEmpty())
            throw OidcError("The sign-in answer carries no authorization code");

        // OAuth wants the same redirect URI here as in the authorization request, and the server
        // hashes the verifier to compare it with the challenge it was sent.
        const http::Query exchange{{"grant_type", std::string("authorization_code")},
                                   {"code", code.toStdString()},
                                   {"redirect_uri", m_config.redirectUri.toStdString()},
                                   {"client_id", m_config.clientId.toStdString()},
                                   {"code_verifier", verifier.toStdString()}};
        const nlohmann::ordered_json tokens = co_await tokenRequest(endpoints.token, exchange);
        // There is no previous user to fall back on, so an answer without an id token throws.
        OidcUser user = userFromTokens(tokens, nullptr);
        // The id token comes straight from the token endpoint over TLS to the client that asked
        // for it, so a public client may rely on that channel instead of checking its signature;
        // the nonce still ties it to this sign-in.
        const auto claims = detail::jwtClaims(user.idToken);
        if (!claims)
            throw OidcError("The identity server's id token is not a JSON web token");
        const auto tokenNonce = claims->find("nonce");
        if (tokenNonce == claims->end() || !tokenNonce->is_string() || tokenNonce->get<std::string>() != nonce.toStdString())
            throw OidcError("The id token does not belong to this sign-in: its nonce differs");

        co_await storeUser(user);
        co_return user;
    }

    // Gives none, not an error, when there is no user or no refresh token, and also when the user
    // changed while the tokens were on their way. Callers that arrive during a running refresh get
    // that refresh's outcome.
    QCoro::Task<std::optional<OidcUser>> refresh() override
    {
        ensureLive();
        if (!m_user || !m_user->refreshToken)
            co_return std::nullopt;
        // Held here: a refresh that fails before its first wait has already let go of m_refreshing.
        auto shared = m_refreshing;
        if (!shared) {
            // m_refreshing is set before runRefresh starts, because that coroutine runs at once up
            // to its first wait and clears the member when it ends. Set afterwards, a refresh that
            // had already failed would stay there and be handed to later callers.
            shared = m_refreshing = std::make_shared<SharedRefresh>();
            runRefresh(shared);
        }
        co_return co_await guard(awaitRefresh(shared));
    }

    QCoro::Task<void> endSession(QString idTokenHint) override
    {
        ensureLive();
        if (idTokenHint.isEmpty())
            co_return;
        const Endpoints endpoints = co_await discover();
        if (!endpoints.endSession) {
            qCInfo(lcOidc) << "The identity server has no end-session endpoint; the session ends locally only";
            co_return;
        }
        http::Query query{{"id_token_hint", idTokenHint.toStdString()},
                          {"client_id", m_config.clientId.toStdString()},
                          {"state", detail::randomToken(16).toStdString()}};
        if (!m_config.postLogoutRedirectUri.isEmpty())
            query.emplace_back("post_logout_redirect_uri", m_config.postLogoutRedirectUri.toStdString());
        const QUrl url = withQuery(*endpoints.endSession, query);
        if (!url.isValid())
            throw OidcError("The identity server's end-session endpoint is not a valid URL");
        const QString scheme = QUrl(m_config.postLogoutRedirectUri).scheme();

        // Tells dispose() that there is a browser step to cancel. It has to be cleared on the
        // failing path too, hence the catch that rethrows.
        m_browserStepRunning = true;
        std::optional<QUrl> redirect;
        try {
            // Unlike a sign-in, this wait has a limit. None means that the limit passed; a failure
            // of the step itself is rethrown.
            redirect = co_await guard(redirectWithin(m_browser->authenticate(url, scheme), m_config.endSessionWait));
        } catch (...) {
            m_browserStepRunning = false;
            throw;
        }
        m_browserStepRunning = false;
        if (!redirect) {
            // A closed tab never sends the redirect; the sign-out must not hang on it.
            qCInfo(lcOidc) << "No answer from the sign-out page within" << m_config.endSessionWait.count()
                           << "s; no longer waiting for it";
            m_browser->cancel();
        }
    }

    // The user is gone from memory before the first wait, so currentUser() is empty even while the
    // store is still removing its entry. The new generation makes a refresh that is still waiting
    // for its tokens discard them. The server is not told; that is endSession's part.
    QCoro::Task<void> forgetUser() override
    {
        ensureLive();
        m_user.reset();
        ++m_generation;
        m_refreshTimer.stop();
        co_await guard(m_store->remove(userKey()));
    }

    void dispose() override
    {
        if (m_disposed)
            return;
        // Set first, so that code resumed further down which calls back in is turned away by
        // ensureLive or by the check above.
        m_disposed = true;
        m_refreshTimer.stop();
        // Ends the scope: running replies are aborted and no awaiter of this client resumes.
        m_requests.reset();
        // With the scope ended, runRefresh does not resume and could not settle its waiters, so
        // they are failed here. The member is emptied before they run.
        if (auto refreshing = std::exchange(m_refreshing, nullptr))
            refreshing->settle(std::nullopt, std::make_exception_ptr(OidcError("The identity client was disposed")));
        if (std::exchange(m_browserStepRunning, false))
            m_browser->cancel();
    }

private:
    // Wrap waits on the store, the network and the browser in this: the manager may be destroyed
    // during them, and a coroutine that resumed afterwards would touch freed members.
    template <typename T>
    http::ScopedTask<T> guard(QCoro::Task<T> task) const
    {
        return http::ScopedTask<T>(std::move(task), m_scope);
    }

    void ensureLive() const
    {
        if (m_disposed)
            throw OidcError("The identity client was disposed");
    }

    // A namespace "app" gives the key "app/user"; managers that share a store need different
    // namespaces to keep their users apart.
    QString userKey() const { return m_config.storeNamespace + QStringLiteral("/user"); }

    // The first successful answer is kept for the manager's lifetime. A failure is not remembered,
    // so the next call loads the document again.
    QCoro::Task<Endpoints> discover()
    {
        if (m_endpoints) {
            // A copy: QCoro moves from an lvalue given to co_return.
            Endpoints cached = *m_endpoints;
            co_return cached;
        }
        http::RequestOptions request;
        request.baseUrl = detail::discoveryUrl(m_config.issuer);
        http::Response response;
        try {
            response = co_await guard(m_http.run(std::move(request), m_scope));
        } catch (const http::HttpError &error) {
            throw OidcError("The identity server's discovery document could not be loaded: " + describeFailure(error));
        }
        if (!response.data.is_object())
            throw OidcError("The identity server's discovery document is not a JSON object");
        Endpoints endpoints;
        const auto authorization = textMember(response.data, "authorization_endpoint");
        const auto token = textMember(response.data, "token_endpoint");
        if (!authorization || !token)
            throw OidcError("The identity server's discovery document names no authorization or token endpoint");
        endpoints.authorization = *authorization;
        endpoints.token = *token;
        endpoints.endSession = textMember(response.data, "end_session_endpoint");
        m_endpoints = endpoints;
        co_return endpoints;
    }

    // Sets no time limit of its own: the step lasts until the browser session answers or fails, or
    // until dispose() cancels it.
    QCoro::Task<QUrl> browserStep(QUrl url, QString callbackScheme)
    {
        m_browserStepRunning = true;
        QUrl redirect;
        try {
            redirect = co_await guard(m_browser->authenticate(std::move(url), std::move(callbackScheme)));
        } catch (...) {
            m_browserStepRunning = false;
            throw;
        }
        m_browserStepRunning = false;
        co_return redirect;
    }

    QCoro::Task<nlohmann::ordered_json> tokenRequest(QString endpoint, http::Query form)
    {
        http::RequestOptions request;
        request.method = "POST";
        request.baseUrl = std::move(endpoint);
        request.contentType = QByteArray("application/x-www-form-urlencoded");
        request.body = http::encodeQuery(form).toStdString();
        http::Response response;
        try {
            response = co_await guard(m_http.run(std::move(request), m_scope));
        } catch (const http::HttpError &error) {
            // Only the error code is repeated: descriptions are the server's free text.
            const auto &answer = error.response();
            // An answer such as {"error": "invalid_grant"} becomes an OidcError carrying that
            // code, so callers can tell a refused token from a network failure. Answers without a
            // usable code fall through to the general message.
            if (answer && answer->data.is_object()) {
                if (const auto code = textMember(answer->data, "error")) {
                    const std::string printable = detail::printableErrorCode(code->toStdString());
                    throw OidcError("The identity server refused the token request (" + printable + ")", printable);
                }
            }
            throw OidcError("The token request failed: " + describeFailure(error));
        }
        if (!response.data.is_object())
            throw OidcError("The identity server's token answer is not a JSON object");
        co_return response.data;
    }

    // The user a token answer describes; a refresh answer may leave out the id and refresh
    // tokens, which then stay those of `previous`.
    static OidcUser userFromTokens(const nlohmann::ordered_json &tokens, const OidcUser *previous)
    {
        OidcUser user;
        // The token's lifetime is counted from this moment, by the local clock.
        user.receivedAt = QDateTime::currentDateTimeUtc();
        user.accessToken = textMember(tokens, "access_token");
        if (!user.accessToken)
            throw OidcError("The identity server's token answer has no access token");
        const auto idToken = textMember(tokens, "id_token");
        if (idToken)
            user.idToken = *idToken;
        else if (previous)
            user.idToken = previous->idToken;
        else
            throw OidcError("The identity server's token answer has no id token");
        user.refreshToken = textMember(tokens, "refresh_token");
        if (!user.refreshToken && previous)
            user.refreshToken = previous->refreshToken;
        // The lifetime is accepted as a number or as text, so 3600 and "3600" mean the same; text
        // that is not a number becomes 0. Any other type leaves it unset, and no renewal is
        // scheduled then.
        if (const auto expires = tokens.find("expires_in"); expires != tokens.end()) {
            if (expires->is_number_integer())
                user.expiresIn = expires->get<qint64>();
            else if (expires->is_string())
                user.expiresIn = QString::fromStdString(expires->get<std::string>()).toLongLong();
        }
        return user;
    }

    // Runs the refresh that m_refreshing stands for and settles it; nothing of this client is
    // touched after the settling, since a waiter may end the client.
    QCoro::Task<void> runRefresh(std::shared_ptr<SharedRefresh> shared)
    {
        std::optional<OidcUser> result;
        std::exception_ptr failure;
        try {
            const quint64 generation = m_generation;
            // A copy, because forgetUser can empty m_user during the waits below. refresh() has
            // checked the user and its refresh token just before the call, with no wait in
            // between.
            const OidcUser previous = *m_user;
            const Endpoints endpoints = co_await discover();
            const http::Query form{{"grant_type", std::string("refresh_token")},
                                   {"refresh_token", previous.refreshToken->toStdString()},
                                   {"client_id", m_config.clientId.toStdString()}};
            const nlohmann::ordered_json tokens = co_await tokenRequest(endpoints.token, form);
            // Signed out or signed in anew meanwhile: these tokens belong to nobody now.
            if (generation == m_generation) {
                OidcUser user = userFromTokens(tokens, &previous);
                co_await storeUser(user);
                result = std::move(user);
            }
        } catch (...) {
            // Kept for the waiters, who rethrow it in awaitRefresh; this task itself is awaited by
            // no one.
            failure = std::current_exception();
        }
        // Cleared before settling, so that a waiter asking for another refresh starts a new one
        // instead of joining the finished one.
        if (m_refreshing == shared)
            m_refreshing.reset();
        shared->settle(std::move(result), failure);
    }

    // Started by the timer with no one to receive an exception, so failures end in the log. A
    // failed renewal does not set the timer again; that happens only in initialize and storeUser.
    QCoro::Task<void> refreshInBackground()
    {
        try {
            const auto user = co_await refresh();
            if (user)
                qCInfo(lcOidc) << "Tokens renewed before they expire";
        } catch (const std::exception &error) {
            qCWarning(lcOidc) << "Renewing the tokens before they expire failed:" << error.what();
        }
    }

    QCoro::Task<void> storeUser(OidcUser user)
    {
        // The store comes first: if the write fails, the exception leaves m_user, the generation
        // and the timer untouched. The user is taken by value because the coroutine still needs it
        // after this wait.
        co_await guard(m_store->write(userKey(), detail::serializeUser(user)));
        m_user = std::move(user);
        ++m_generation;
        scheduleRefresh();
    }

    void scheduleRefresh()
    {
        m_refreshTimer.stop();
        if (m_disposed || !m_user || !m_user->refreshToken || !m_user->expiresIn)
            return;
        // A token that lives no longer than the lead time would be renewed again at once, over
        // and over; it is left to the callers' own renewal.
        const qint64 lead = m_config.refreshLeadTime.count();
        // With a lead of 60 seconds, a token that lives 60 gets no timer, while one that lives 61
        // is due one second after it was received.
        if (*m_user->expiresIn <= lead)
            return;
        // Received at 12:00:00 with a lifetime of 3600 and a lead of 60, the token is due at
        // 12:59:00; at 12:10:00 the wait is 2940000 ms.
        const QDateTime due = m_user->receivedAt.addSecs(*m_user->expiresIn - lead);
        // A due time in the past gives 0, which fires on the next turn of the event loop. The
        // timer takes an int, so waits are capped at about 24.8 days and a longer-lived token is
        // renewed early.
        const qint64 wait = std::clamp<qint64>(QDateTime::currentDateTimeUtc().msecsTo(due), 0, INT_MAX);
        m_refreshTimer.start(static_cast<int>(wait));
    }

    OidcConfig m_config;
    std::shared_ptr<SecureStore> m_store;
    std::shared_ptr<BrowserSession> m_browser;
    http::HttpClient m_http;
    // Has to stay declared before m_scope, whose initializer reads the token from it; members are
    // initialized in the order of declaration.
    std::unique_ptr<http::RequestScope> m_requests;
    http::ScopeToken m_scope;
    std::optional<Endpoints> m_endpoints;
    std::optional<OidcUser> m_user;
    // Counts sign-ins, refreshes and sign-outs, so that a slow operation can tell that the user
    // it started for is gone.
    quint64 m_generation = 0;
    // Null unless a refresh is running; runRefresh or dispose() clears it, and the waiters keep
    // the object alive through their own pointers.
    std::shared_ptr<SharedRefresh> m_refreshing;
    QTimer m_refreshTimer;
    bool m_browserStepRunning = false;
    bool m_disposed = false;
};

}  // namespace

// The manager shares ownership of the store and the browser session, so both live at least as long
// as it does.
std::unique_ptr<UserManager> createUserManager(OidcConfig config, std::shared_ptr<SecureStore> store,
                                               std::shared_ptr<BrowserSession> browser)
{
    return std::make_unique<OidcUserManager>(std::move(config), std::move(store), std::move(browser));
}

}  // namespace dorvo::oidc
