/*
 * Drives the OIDC user manager through sign-in, renewal, sign-out and disposal against a local
 * identity server, a fake browser session and a store in memory. The fixture owns these three, and
 * its managers share the store and browser, so a later manager can pick up what an earlier one
 * stored. The checks compare the URLs the browser was given, the requests the server recorded and
 * the user held by client and store. Tasks run to their end through runTask(); to act midway, a
 * test starts a task, waits with waitUntil() for the server or browser to reach a point, and then
 * acts.
 */
#include "dorvo/oidc/oidc_error.h"
#include "dorvo/oidc/user_manager.h"
#include "dorvo/test/fake_browser_session.h"
#include "dorvo/test/identity_server.h"
#include "dorvo/test/run_task.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTest>

#include <nlohmann/json.hpp>

using namespace dorvo::oidc;
using namespace std::chrono_literals;
using dorvo::test::FakeBrowserSession;
using dorvo::test::IdentityServer;
using dorvo::test::IdentityServerOptions;
using dorvo::test::runTask;
using dorvo::test::waitUntil;

namespace {

const QString kRedirect = QStringLiteral("ai.dorvo.app://oauth2callback");
// offline_access is what brings a refresh token. The last scope holds colons, so it also shows
// that encoding keeps such names whole.
const QStringList kScopes{"openid", "profile", "email", "offline_access", "urn:zitadel:iam:user:resourceowner"};

// Hands the query over still encoded, because decodeForm does the decoding. Decoding twice would
// turn %2B into a plus and then into a space.
std::map<std::string, std::string> queryOf(const QUrl &url)
{
    return dorvo::test::decodeForm(url.query(QUrl::FullyEncoded).toStdString());
}

// Reads the payload without checking the signature. Text that does not have three parts gives
// null, and a payload that is not JSON gives a discarded value instead of an exception.
nlohmann::json claimsOf(const QString &jwt)
{
    const QStringList parts = jwt.split('.');
    if (parts.size() != 3)
        return nullptr;
    const QByteArray payload = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return nlohmann::json::parse(payload.toStdString(), nullptr, false);
}

/// The redirect with one query value replaced (an empty value removes it).
QUrl withAnswer(const QUrl &redirect, const std::string &name, const std::string &value)
{
    auto pairs = queryOf(redirect);
    // The old value goes first, so the name cannot appear twice in the new query.
    pairs.erase(name);
    std::vector<std::pair<std::string, std::string>> kept(pairs.begin(), pairs.end());
    if (!value.empty())
        kept.emplace_back(name, value);
    QUrl changed = redirect;
    // encodeForm has already encoded the text, so it is set as it stands and not corrected by the
    // tolerant parser.
    changed.setQuery(QString::fromStdString(dorvo::test::encodeForm(kept)), QUrl::StrictMode);
    return changed;
}

/// What outlives a coroutine that may never be resumed.
struct Probe {
    // Stays false only while the coroutine is suspended; returning and throwing both set it.
    bool resumed = false;
};

// Swallows whatever the sign-in throws, since the caller only asks whether the coroutine went on.
// The probe is taken by value so that the coroutine holds its own share of it.
QCoro::Task<void> signInAndMark(UserManager *manager, std::shared_ptr<Probe> probe)
{
    try {
        co_await manager->signIn(std::nullopt, std::nullopt);
    } catch (...) {
    }
    probe->resumed = true;
}

// The same for a renewal. Two of these on one manager show whether callers that share a request
// are both left suspended.
QCoro::Task<void> refreshAndMark(UserManager *manager, std::shared_ptr<Probe> probe)
{
    try {
        co_await manager->refresh();
    } catch (...) {
    }
    probe->resumed = true;
}

// Holds what lives longer than a single manager: the server, the store and the browser. Tests make
// managers as needed and may run several against the same store, one after the other.
class OidcClientTest : public ::testing::Test {
protected:
    // A manager made earlier was configured with the earlier issuer, so call config() and
    // manager() again after this.
    void startServer(IdentityServerOptions options = {}) { m_server = std::make_unique<IdentityServer>(std::move(options)); }

    void SetUp() override
    {
        IdentityServerOptions options;
        options.autoApprove = true;
        startServer(options);
    }

    // Reads the issuer from the running server, so m_server must be set.
    OidcConfig config() const
    {
        OidcConfig config;
        config.issuer = QString::fromStdString(m_server->issuer());
        config.clientId = QStringLiteral("dorvo-desktop");
        config.redirectUri = kRedirect;
        config.postLogoutRedirectUri = kRedirect;
        config.scopes = kScopes;
        config.storeNamespace = QStringLiteral("oidc");
        // The end-session tests depend on this second: with a redirect they must finish below 1000
        // ms, without one they must take at least that long.
        config.endSessionWait = 1s;
        return config;
    }

    // A custom configuration replaces the default one as a whole, so tests start from config() and
    // change single fields.
    std::unique_ptr<UserManager> manager(std::optional<OidcConfig> custom = std::nullopt)
    {
        return createUserManager(custom ? *custom : config(), m_store, m_browser);
    }

    // Passes a return location with each sign-in, which lets the first test check that it never
    // reaches the authorize URL. Throws when no user comes back, so callers can use the result
    // directly.
    OidcUser signIn(UserManager &manager, std::optional<QString> hint = std::nullopt)
    {
        auto user = runTask(manager.signIn(hint, QStringLiteral("/chat/abc")));
        if (!user)
            throw std::runtime_error("no user after sign-in");
        return *user;
    }

    std::unique_ptr<IdentityServer> m_server;
    std::shared_ptr<MemorySecureStore> m_store = std::make_shared<MemorySecureStore>();
    std::shared_ptr<FakeBrowserSession> m_browser = std::make_shared<FakeBrowserSession>();
};

// Follows one sign-in through its three places: the authorize URL, the token request, and the user
// in client and store. Values that must agree between them, such as challenge and verifier or the
// nonce, are compared with each other and not with constants.
TEST_F(OidcClientTest, SignInRunsTheCodeFlowWithPkceAndStoresTheUser)
{
    auto client = manager();
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const OidcUser user = signIn(*client, QStringLiteral("dana+test@example.com"));

    // Stops the test here if no URL was opened, since front() needs an element.
    ASSERT_EQ(m_browser->openedUrls().size(), 1u);
    const QUrl authorize = m_browser->openedUrls().front();
    EXPECT_EQ(authorize.toString(QUrl::RemoveQuery).toStdString(), m_server->issuer() + "/authorize");
    const auto request = queryOf(authorize);
    EXPECT_EQ(request.at("response_type"), "code");
    EXPECT_EQ(request.at("client_id"), "dorvo-desktop");
    EXPECT_EQ(request.at("redirect_uri"), "ai.dorvo.app://oauth2callback");
    EXPECT_EQ(request.at("scope"), "openid profile email offline_access urn:zitadel:iam:user:resourceowner");
    EXPECT_EQ(request.at("code_challenge_method"), "S256");
    EXPECT_EQ(request.at("login_hint"), "dana+test@example.com");
    EXPECT_GE(request.at("state").size(), 22u);
    EXPECT_GE(request.at("nonce").size(), 22u);
    EXPECT_EQ(authorize.toString().indexOf("chat"), -1) << "the return location stays in the client";

    const auto tokenRequests = m_server->requestsTo("/token");
    ASSERT_EQ(tokenRequests.size(), 1u);
    EXPECT_EQ(tokenRequests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    const auto form = dorvo::test::decodeForm(tokenRequests[0].body);
    EXPECT_EQ(form.at("grant_type"), "authorization_code");
    EXPECT_EQ(form.at("redirect_uri"), "ai.dorvo.app://oauth2callback");
    // The client sends no secret of its own; the code verifier is what ties the exchange to the
    // sign-in.
    EXPECT_EQ(form.count("client_secret"), 0u);
    // Repeats the server's calculation: the SHA-256 of the verifier in unpadded base64url must
    // equal the challenge that went out earlier.
    const QByteArray challenge = QCryptographicHash::hash(QByteArray::fromStdString(form.at("code_verifier")),
                                                          QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    EXPECT_EQ(challenge.toStdString(), request.at("code_challenge"));

    ASSERT_TRUE(user.accessToken);
    EXPECT_TRUE(m_server->acceptsAccessToken(user.accessToken->toStdString()));
    EXPECT_TRUE(user.refreshToken);
    EXPECT_EQ(user.expiresIn, 300);
    // One millisecond of slack for rounding between the two time readings.
    EXPECT_GE(user.receivedAt, before.addMSecs(-1));
    EXPECT_LE(user.receivedAt, QDateTime::currentDateTimeUtc());
    // The nonce has to travel from the authorize URL through the server into the signed token.
    EXPECT_EQ(claimsOf(user.idToken).value("nonce", ""), request.at("nonce"));
    EXPECT_EQ(client->currentUser(), user);
    ASSERT_TRUE(m_store->values().contains("oidc/user"));
    EXPECT_TRUE(m_store->values().value("oidc/user").contains(*user.refreshToken));

    // A second sign-in makes new secrets and sends no hint when none is given.
    signIn(*client);
    ASSERT_EQ(m_browser->openedUrls().size(), 2u);
    const auto second = queryOf(m_browser->openedUrls()[1]);
    EXPECT_EQ(second.count("login_hint"), 0u);
    for (const char *name : {"state", "nonce", "code_challenge"})
        EXPECT_NE(second.at(name), request.at(name)) << name;
}

// The server approves normally in each case and the redirect is changed on its way back. The
// client must refuse it before the token request, because sending the code would already act on an
// answer it cannot trust.
TEST_F(OidcClientTest, SignInRefusesAnswersThatAreForgedOrFailedWithoutAskingForTokens)
{
    struct Case {
        const char *name;
        std::function<QUrl(QUrl)> forge;
        // Empty where the client itself finds the answer wrong. Only an error that arrives with
        // the right state is passed on by name.
        std::string oauthError;
    };
    const std::vector<Case> cases{
        {"another sign-in's state", [](QUrl r) { return withAnswer(r, "state", "bm90LXRoaXMtc2lnbi1pbg"); }, ""},
        {"no state", [](QUrl r) { return withAnswer(r, "state", ""); }, ""},
        {"an error with the right state",
         [](QUrl r) { return withAnswer(withAnswer(r, "code", ""), "error", "access_denied"); }, "access_denied"},
        {"no code", [](QUrl r) { return withAnswer(r, "code", ""); }, ""},
    };
    // One client for all cases, so a refused sign-in must also leave it able to start the next.
    auto client = manager();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_browser->setRedirectFilter(c.forge);
        try {
            runTask(client->signIn(std::nullopt, std::nullopt));
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "signed in";
        } catch (const OidcError &error) {
            EXPECT_EQ(error.oauthError(), c.oauthError);
        }
        // The count covers the server's whole life, so it has to stay at zero over all the cases.
        EXPECT_EQ(m_server->tokenRequests(), 0);
        EXPECT_FALSE(client->currentUser());
        EXPECT_TRUE(m_store->values().isEmpty());
    }
}

TEST_F(OidcClientTest, SignInRefusesAnIdTokenThatIsNotForThisSignIn)
{
    const std::vector<std::pair<const char *, nlohmann::json>> cases{
        {"another nonce", {{"nonce", "c29tZW9uZS1lbHNlcw"}}},
        {"no nonce", {{"nonce", nullptr}}},
    };
    auto client = manager();
    for (const auto &[name, claims] : cases) {
        SCOPED_TRACE(name);
        m_server->overrideNextIdTokenClaims(claims);
        EXPECT_THROW(runTask(client->signIn(std::nullopt, std::nullopt)), OidcError);
        EXPECT_FALSE(client->currentUser());
        EXPECT_TRUE(m_store->values().isEmpty());
    }
    // One request per case: unlike the state, the nonce can be checked only after the exchange has
    // returned the ID token.
    EXPECT_EQ(m_server->tokenRequests(), 2);
}

// The message may end up in logs, so it has to name the OAuth error but hold neither the code nor
// the verifier. Both are taken from the real run: the code from the redirect, the verifier from
// the recorded request.
TEST_F(OidcClientTest, RefusedTokenRequestNamesTheErrorButNoSecret)
{
    std::string code;
    m_browser->setRedirectFilter([&code](QUrl redirect) {
        code = queryOf(redirect).at("code");
        return redirect;
    });
    m_server->failNextTokenRequest(400, "invalid_grant");
    auto client = manager();
    try {
        runTask(client->signIn(std::nullopt, std::nullopt));
        FAIL() << "signed in";
    } catch (const OidcError &error) {
        EXPECT_EQ(error.oauthError(), "invalid_grant");
        const std::string message = error.what();
        EXPECT_NE(message.find("invalid_grant"), std::string::npos);
        // An empty string is found at position 0 of any text, so without a captured code the next
        // check would fail for a misleading reason.
        ASSERT_FALSE(code.empty());
        EXPECT_EQ(message.find(code), std::string::npos);
        const auto form = dorvo::test::decodeForm(m_server->requestsTo("/token").at(0).body);
        EXPECT_EQ(message.find(form.at("code_verifier")), std::string::npos);
    }
}

TEST_F(OidcClientTest, ClosingTheBrowserStepIsTheCancellationError)
{
    auto client = manager();
    m_browser->setMode(FakeBrowserSession::Mode::Cancel);
    EXPECT_THROW(runTask(client->signIn(std::nullopt, std::nullopt)), CancelledError);

    // Closed while the browser waits, after the identity server has already issued a code.
    m_browser->setMode(FakeBrowserSession::Mode::FollowThenHold);
    // The browser is also the timer's context, so the callback is dropped if the browser is
    // destroyed first. A raw pointer is therefore enough.
    QTimer::singleShot(100ms, m_browser.get(), [browser = m_browser.get()] { browser->cancel(); });
    EXPECT_THROW(runTask(client->signIn(std::nullopt, std::nullopt)), CancelledError);
    // Only the second attempt reached the server; the first was cancelled before any request.
    EXPECT_EQ(m_server->requestsTo("/authorize").size(), 1u);

    EXPECT_EQ(m_server->tokenRequests(), 0);
    EXPECT_FALSE(client->currentUser());
    EXPECT_FALSE(m_browser->waiting());
}

// The server replaces the refresh token at each renewal, so the client has to take over and store
// the new one. Keeping the old one would make the next renewal fail.
TEST_F(OidcClientTest, RefreshTakesTheRotatedTokensAndStoresThem)
{
    auto client = manager();
    const OidcUser first = signIn(*client);

    const auto renewed = runTask(client->refresh());
    ASSERT_TRUE(renewed);
    EXPECT_NE(renewed->accessToken, first.accessToken);
    EXPECT_NE(renewed->refreshToken, first.refreshToken);
    EXPECT_TRUE(m_server->acceptsAccessToken(renewed->accessToken->toStdString()));
    EXPECT_EQ(client->currentUser(), renewed);
    EXPECT_TRUE(m_store->values().value("oidc/user").contains(*renewed->refreshToken));
    // The last recorded token request is the renewal; the one before it was the code exchange.
    const auto form = dorvo::test::decodeForm(m_server->requestsTo("/token").back().body);
    EXPECT_EQ(form.at("grant_type"), "refresh_token");
    EXPECT_EQ(form.at("refresh_token"), first.refreshToken->toStdString());
    EXPECT_EQ(form.at("client_id"), "dorvo-desktop");

    // The server has revoked the first refresh token: a second renewal works only with the new one.
    const auto again = runTask(client->refresh());
    ASSERT_TRUE(again);
    EXPECT_NE(again->accessToken, renewed->accessToken);
}

TEST_F(OidcClientTest, RefreshKeepsTheRefreshTokenWhenTheAnswerHasNone)
{
    IdentityServerOptions options;
    options.autoApprove = true;
    // The renewal answer then carries no refresh token, and the client has to keep the one it has.
    options.rotateRefreshTokens = false;
    startServer(options);
    auto client = manager();
    const OidcUser first = signIn(*client);

    const auto renewed = runTask(client->refresh());
    ASSERT_TRUE(renewed);
    EXPECT_NE(renewed->accessToken, first.accessToken);
    EXPECT_EQ(renewed->refreshToken, first.refreshToken);
    // A further renewal shows that the kept token was not just stored but still works.
    EXPECT_TRUE(runTask(client->refresh()));
}

// Nothing to renew is an ordinary result, not an error: the client gives no user and sends no
// request.
TEST_F(OidcClientTest, RefreshGivesNoneWithoutUserOrRefreshToken)
{
    auto client = manager();
    EXPECT_EQ(runTask(client->refresh()), std::nullopt);

    // Without offline access the identity server issues no refresh token.
    OidcConfig online = config();
    online.scopes.removeAll(QStringLiteral("offline_access"));
    auto onlineClient = manager(online);
    EXPECT_FALSE(signIn(*onlineClient).refreshToken);
    EXPECT_EQ(runTask(onlineClient->refresh()), std::nullopt);
    // Only the code exchange of the sign-in; neither refresh reached the server.
    EXPECT_EQ(m_server->tokenRequests(), 1);
}

TEST_F(OidcClientTest, ConcurrentRefreshesShareOneRequest)
{
    auto client = manager();
    signIn(*client);
    // All three calls are made before the first is waited for, so the later two find a renewal
    // under way. Waiting in between would make three separate renewals.
    auto first = client->refresh();
    auto second = client->refresh();
    auto third = client->refresh();
    const auto a = runTask(std::move(first));
    const auto b = runTask(std::move(second));
    const auto c = runTask(std::move(third));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    // One exchange and one renewal. Separate renewals would send the same refresh token again,
    // which a rotating server refuses once it is used.
    EXPECT_EQ(m_server->tokenRequests(), 2);
}

TEST_F(OidcClientTest, RevokedRefreshTokenFailsAndLeavesTheUser)
{
    auto client = manager();
    const OidcUser user = signIn(*client);
    m_server->revokeRefreshToken(user.refreshToken->toStdString());
    try {
        runTask(client->refresh());
        FAIL() << "refreshed";
    } catch (const OidcError &error) {
        EXPECT_EQ(error.oauthError(), "invalid_grant");
    }
    // A refused renewal is not a sign-out: the client reports the error and leaves it to the
    // caller what happens to the user.
    EXPECT_EQ(client->currentUser(), user);
}

TEST_F(OidcClientTest, RefreshThatEndsAfterSignOutStoresNothing)
{
    auto client = manager();
    signIn(*client);
    // The delay keeps the answer back long enough for forgetUser() to run in between. It is set
    // after the sign-in, which needs no delay.
    m_server->setTokenDelay(200ms);
    auto refreshing = client->refresh();
    // Two means the exchange plus the renewal, so the renewal has reached the server but has no
    // answer yet.
    ASSERT_TRUE(waitUntil([&] { return m_server->tokenRequests() == 2; }));
    runTask(client->forgetUser());
    // The overtaken renewal ends with no user and without an exception.
    EXPECT_EQ(runTask(std::move(refreshing)), std::nullopt);
    EXPECT_FALSE(client->currentUser());
    EXPECT_FALSE(m_store->values().contains("oidc/user")) << "a late answer must not sign the user in again";
}

TEST_F(OidcClientTest, IssuerPathIsKeptAndDiscoveryIsFetchedOnce)
{
    IdentityServerOptions options;
    options.autoApprove = true;
    options.issuerPath = "/realms/demo";
    startServer(options);
    // An issuer with or without a final slash must lead to the same discovery path, with neither a
    // doubled slash nor the issuer path lost.
    for (const std::string suffix : {"", "/"}) {
        SCOPED_TRACE("issuer ending in '" + suffix + "'");
        OidcConfig withPath = config();
        withPath.issuer += QString::fromStdString(suffix);
        auto client = manager(withPath);
        const OidcUser user = signIn(*client);
        runTask(client->refresh());
        runTask(client->endSession(user.idToken));
        const auto discovery = m_server->requestsTo("/.well-known/openid-configuration");
        // The server's record spans both rounds. Each manager signs in, renews and ends the
        // session but adds one discovery request, so the count is 1 and then 2.
        ASSERT_EQ(discovery.size(), suffix.empty() ? 1u : 2u);
        EXPECT_EQ(discovery.back().path, "/realms/demo/.well-known/openid-configuration");
    }
}

TEST_F(OidcClientTest, EndSessionSendsTheHintAndTheRedirectUri)
{
    auto client = manager();
    const OidcUser user = signIn(*client);
    QElapsedTimer clock;
    clock.start();
    runTask(client->endSession(user.idToken));
    EXPECT_LT(clock.elapsed(), 1000) << "the redirect came, nothing to wait for";

    ASSERT_EQ(m_browser->openedUrls().size(), 2u);
    const QUrl endSession = m_browser->openedUrls().back();
    EXPECT_EQ(endSession.toString(QUrl::RemoveQuery).toStdString(), m_server->issuer() + "/end_session");
    const auto query = queryOf(endSession);
    EXPECT_EQ(query.at("id_token_hint"), user.idToken.toStdString());
    EXPECT_EQ(query.at("post_logout_redirect_uri"), config().redirectUri.toStdString());
    EXPECT_EQ(query.at("client_id"), "dorvo-desktop");
    EXPECT_FALSE(query.at("state").empty());
    EXPECT_EQ(m_server->requestsTo("/end_session").size(), 1u);
}

// The end-session request reaches the server but its redirect never arrives. The client must give
// up after endSessionWait and finish normally, so that a sign-out cannot hang.
TEST_F(OidcClientTest, EndSessionStopsWaitingForAMissingRedirect)
{
    auto client = manager();
    const OidcUser user = signIn(*client);
    // Set only after the sign-in, which needs its redirect to finish.
    m_browser->setMode(FakeBrowserSession::Mode::FollowThenHold);
    QElapsedTimer clock;
    clock.start();
    runTask(client->endSession(user.idToken));
    EXPECT_GE(clock.elapsed(), 1000);
    // Wide enough for a slow machine, yet it shows that the wait is not run through twice and a
    // half.
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_EQ(m_server->requestsTo("/end_session").size(), 1u);
    EXPECT_FALSE(m_browser->waiting()) << "the abandoned browser step is cancelled";

    // Closing the browser differs from a missing redirect: it is reported as a cancellation.
    m_browser->setMode(FakeBrowserSession::Mode::Cancel);
    EXPECT_THROW(runTask(client->endSession(user.idToken)), CancelledError);
}

TEST_F(OidcClientTest, EndSessionDoesNothingWithoutEndpointOrHint)
{
    auto client = manager();
    runTask(client->endSession(QString()));
    // Without a hint not even discovery is fetched.
    EXPECT_TRUE(m_server->requests().empty());

    IdentityServerOptions options;
    options.autoApprove = true;
    options.endSessionEndpoint = false;
    startServer(options);
    auto withoutEndpoint = manager();
    const OidcUser user = signIn(*withoutEndpoint);
    runTask(withoutEndpoint->endSession(user.idToken));
    EXPECT_EQ(m_browser->openedUrls().size(), 1u) << "only the sign-in opened the browser";
}

TEST_F(OidcClientTest, ForgetUserRemovesTheStoredTokensWithoutServerContact)
{
    auto client = manager();
    signIn(*client);
    const auto requestsBefore = m_server->requests().size();
    runTask(client->forgetUser());
    EXPECT_FALSE(client->currentUser());
    EXPECT_FALSE(m_store->values().contains("oidc/user"));
    EXPECT_EQ(m_server->requests().size(), requestsBefore);

    // A new manager on the same store proves the removal lasts beyond the first manager's memory.
    auto next = manager();
    runTask(next->initialize());
    EXPECT_FALSE(next->currentUser());
}

TEST_F(OidcClientTest, InitializeRestoresTheStoredUser)
{
    auto first = manager();
    const OidcUser user = signIn(*first);
    // Disposing must leave the stored user in place, or there would be nothing to restore.
    first->dispose();

    auto restored = manager();
    EXPECT_FALSE(restored->currentUser()) << "nothing is loaded before initialisation";
    runTask(restored->initialize());
    EXPECT_EQ(restored->currentUser(), user);
    // The restored user must be complete enough to renew, which needs its refresh token.
    const auto renewed = runTask(restored->refresh());
    ASSERT_TRUE(renewed);
    EXPECT_NE(renewed->accessToken, user.accessToken);
}

TEST_F(OidcClientTest, InitializeDropsAStoredValueItCannotRead)
{
    // One value is not JSON, one lacks the ID token and one has a time that cannot be parsed. Each
    // must count as no user, without an exception from initialize().
    for (const char *stored : {"not json", R"({"accessToken":"a","receivedAt":"2026-01-01T00:00:00.000Z"})",
                               R"({"idToken":"x.y.z","receivedAt":"yesterday"})"}) {
        SCOPED_TRACE(stored);
        runTask(m_store->write(QStringLiteral("oidc/user"), QString::fromUtf8(stored)));
        auto client = manager();
        runTask(client->initialize());
        EXPECT_FALSE(client->currentUser());
        // The value is removed as well, so the next start does not meet it again.
        EXPECT_FALSE(m_store->values().contains("oidc/user"));
    }
}

TEST_F(OidcClientTest, TokensAreRenewedBeforeTheyExpireUntilDisposed)
{
    // 61 s of life and 60 s of lead: the renewal is due one second after each token answer.
    m_server->setAccessTokenLifetime(61s);
    auto client = manager();
    const OidcUser user = signIn(*client);
    ASSERT_TRUE(waitUntil([&] { return m_server->tokenRequests() == 2; }, 3s));
    // The request is counted before its answer has been handled, so the new user needs a wait of
    // its own.
    ASSERT_TRUE(waitUntil([&] { return client->currentUser() != user; }, 1s));
    EXPECT_NE(client->currentUser()->accessToken, user.accessToken);
    EXPECT_TRUE(m_store->values().value("oidc/user").contains(*client->currentUser()->refreshToken));

    client->dispose();
    // Running into the time limit is the wanted result. A renewal that was still scheduled would
    // be due after about one second, inside the 1500 ms.
    EXPECT_FALSE(waitUntil([&] { return m_server->tokenRequests() > 2; }, 1500ms));
}

// A renewal by timer has no caller to report to, so its failure must pass quietly and leave both
// the current user and the stored one as they were.
TEST_F(OidcClientTest, FailedAutomaticRenewalLeavesTheUserAlone)
{
    m_server->setAccessTokenLifetime(61s);
    auto client = manager();
    const OidcUser user = signIn(*client);
    m_server->revokeRefreshToken(user.refreshToken->toStdString());
    ASSERT_TRUE(waitUntil([&] { return m_server->tokenRequests() == 2; }, 3s));
    // The refused request has been counted but its answer may still be on the way; the pause lets
    // the client handle it before the user is compared.
    QTest::qWait(100);
    EXPECT_EQ(client->currentUser(), user);
    EXPECT_TRUE(m_store->values().value("oidc/user").contains(*user.accessToken));
}

// Once disposed, the manager must not run code of its callers again, not even with an exception,
// since what they refer to may be gone. Three blocks dispose it at different points, and each
// first waits until that point is reached.
TEST_F(OidcClientTest, DisposeEndsRequestsAndBrowserStepsWithoutResumingAnyone)
{
    {
        SCOPED_TRACE("during discovery");
        // Takes the connection but gives no answer, which holds the sign-in at its first request.
        dorvo::test::SilentListener silent;
        OidcConfig unanswered = config();
        unanswered.issuer = QStringLiteral("http://127.0.0.1:%1").arg(silent.port());
        auto client = manager(unanswered);
        auto probe = std::make_shared<Probe>();
        auto running = signInAndMark(client.get(), probe);
        ASSERT_TRUE(waitUntil([&] { return silent.connections() > 0; }));
        client->dispose();
        // Time for a wrongly resumed coroutine to run and set its probe; checking at once would
        // prove little.
        QTest::qWait(200);
        EXPECT_FALSE(probe->resumed);
    }
    {
        SCOPED_TRACE("during the browser step");
        m_browser->setMode(FakeBrowserSession::Mode::FollowThenHold);
        auto client = manager();
        auto probe = std::make_shared<Probe>();
        auto running = signInAndMark(client.get(), probe);
        ASSERT_TRUE(waitUntil([&] { return m_browser->waiting(); }));
        client->dispose();
        QTest::qWait(200);
        EXPECT_FALSE(probe->resumed);
        EXPECT_FALSE(m_browser->waiting()) << "the client's own browser step is cancelled";
        EXPECT_EQ(m_server->tokenRequests(), 0);
    }
    {
        SCOPED_TRACE("during a shared refresh");
        // The block before left the browser holding redirects, and this sign-in needs one.
        m_browser->setMode(FakeBrowserSession::Mode::Follow);
        auto client = manager();
        signIn(*client);
        // Set after the sign-in, so only the renewal is slowed down.
        m_server->setTokenDelay(300ms);
        auto first = std::make_shared<Probe>();
        auto second = std::make_shared<Probe>();
        auto running = refreshAndMark(client.get(), first);
        auto sharing = refreshAndMark(client.get(), second);
        ASSERT_TRUE(waitUntil([&] { return m_server->tokenRequests() == 2; }));
        client->dispose();
        // Longer than the 300 ms delay, so the server's answer falls due within the pause and must
        // still wake neither caller.
        QTest::qWait(500);
        EXPECT_FALSE(first->resumed);
        EXPECT_FALSE(second->resumed);
    }
}

}  // namespace
