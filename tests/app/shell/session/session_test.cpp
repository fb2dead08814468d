/*
 * Drives the session notifier through start-up, token refresh, sign-in, sign-out, settings changes
 * and error reporting, and checks the resulting state, client calls, log texts and localized
 * results. A test takes a plain fixture or one that is already signed in, scripts the fake
 * identity client and the canned HTTP answers, runs the coroutine under test to its end and reads
 * the outcome back through the container. A closed gate on a fake holds one of its calls open, so
 * that a test can look at or change the session in the middle of it. The session clock stands
 * still until a test moves `now`, which is how tokens expire here without waiting. A changed
 * issuer or client id replaces the identity client, so `manager()` is asked again at each use
 * unless a test needs one particular client.
 */
#include "session_fixture.h"

#include <dorvo/api/client/api_exception.h>
#include <dorvo/api/client/endpoints/users.h>
#include <dorvo/shell/api_clients.h>
#include <dorvo/shell/session/critical_error_page.h>
#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/texts.h>

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dorvo::shell {
namespace {

using test_session::ok;
using test_session::SessionFixture;

const api::MessageContext kEnglish = api::MessageContext::English();
const api::MessageContext kGerman = api::MessageContext::German();

/// Keeps every log record written while it lives.
class SessionLogCapture {
public:
    // The listener gets its own copy of the shared pointer instead of `this`, so it does not
    // depend on the address of the capture object. `m_records` has to be declared before `m_id`:
    // members are initialised in declaration order, and the lambda copies the pointer while `m_id`
    // is being set.
    SessionLogCapture()
        : m_records(std::make_shared<std::vector<LogRecord>>()),
          m_id(appLogger().addListener([records = m_records](const LogRecord &record) { records->push_back(record); }))
    {
    }
    // Listeners belong to the shared logger, not to this object. Without the removal, each
    // finished test would leave one behind that goes on collecting records.
    ~SessionLogCapture() { appLogger().removeListener(m_id); }
    // Matches the whole message and the exact level: the right text logged at another level counts
    // as missing.
    bool has(LogLevel level, const QString &message) const
    {
        for (const LogRecord &record : *m_records)
            if (record.level == level && record.message == message)
                return true;
        return false;
    }
    // Ignores the level, unlike `has`, and serves the checks on how often a line was written, zero
    // times included.
    int count(const QString &message) const
    {
        int found = 0;
        for (const LogRecord &record : *m_records)
            found += record.message == message ? 1 : 0;
        return found;
    }

private:
    std::shared_ptr<std::vector<LogRecord>> m_records;
    int m_id;
};

// A session signed in through the browser as "u1" with the tokens of `issuedUser(tag, expiresIn)`.
struct SignedIn : SessionFixture {
    // Goes through the real login path instead of planting a state, so the tokens, the user
    // details and the stored entries are what a sign-in leaves behind. `started()` has to come
    // first, because the start-up initialisation must be over before the login sets the state.
    explicit SignedIn(std::optional<qint64> expiresIn = 3600, bool withRefreshToken = true, PreferenceMap preferences = {})
        : SessionFixture(std::move(preferences))
    {
        auth = started();
        manager().signInUser = issuedUser(QStringLiteral("1"), expiresIn, withRefreshToken);
        const api::UiResponseModel result = test::runTask(auth->login());
        // EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor. A failed sign-in is therefore reported here and the test body still runs.
        EXPECT_EQ(result.type(), api::UiResponseType::success) << result.localizedMessage(kEnglish).toStdString();
        // Start-up and sign-in have already left calls and requests behind. Dropping both records
        // lets a test compare the complete call list, or look at the first request, and see just
        // what it caused itself.
        manager().calls.clear();
        backend.clear();
    }
    AuthNotifier *auth = nullptr;
};

// ---- AuthModel ----

TEST(AuthModelTest, IsTokenValidFollowsTheFourRulesInOrder)
{
    // The time is handed to `isTokenValid` as an argument, so this test needs neither the session
    // clock nor a container.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00Z"), Qt::ISODate);
    const QString access = QStringLiteral("access");
    const QString future = fakes::idTokenExpiringAt(now.addSecs(60));
    const QString past = fakes::idTokenExpiringAt(now.addSecs(-1));
    const QString atNow = fakes::idTokenExpiringAt(now);
    const QString withoutExp = fakes::jwtWith(QJsonObject{{QStringLiteral("sub"), QStringLiteral("u1")}});
    const QString textExp = fakes::jwtWith(QJsonObject{{QStringLiteral("exp"), QStringLiteral("soon")}});
    struct Case {
        const char *name;
        std::optional<QString> accessToken;
        std::optional<QDateTime> expiration;
        std::optional<QString> idToken;
        bool valid;
    };
    // The two limits differ at the exact instant: an access token whose expiration equals `now` is
    // invalid, while an id token whose exp equals `now` still counts. A known expiration also
    // decides alone. With now at 12:00:00 and the expiration at 11:59:59, the answer is false even
    // though the id token runs until 12:01:00. The id token is read only when there is no
    // expiration, and one whose exp cannot be read as a number makes the answer false instead of
    // throwing.
    const std::vector<Case> cases = {
        {"no access token, though everything else is valid", std::nullopt, now.addSecs(60), future, false},
        {"expiration ahead", access, now.addSecs(1), std::nullopt, true},
        {"expiration exactly now", access, now, future, false},
        {"expiration passed: the id token is not asked", access, now.addSecs(-1), future, false},
        {"no expiration, id token ahead", access, std::nullopt, future, true},
        {"no expiration, id token expiring now (not after)", access, std::nullopt, atNow, true},
        {"no expiration, id token passed", access, std::nullopt, past, false},
        {"no expiration, id token without exp", access, std::nullopt, withoutExp, false},
        {"no expiration, id token with a text exp", access, std::nullopt, textExp, false},
        {"no expiration, id token not a JWT", access, std::nullopt, QStringLiteral("opaque"), false},
        {"no expiration, id token with a broken payload", access, std::nullopt, QStringLiteral("a.%%%.c"), false},
        {"no expiration, no id token", access, std::nullopt, std::nullopt, false},
    };
    for (const Case &c : cases) {
        AuthModel model;
        model.accessToken = c.accessToken;
        model.accessTokenExpiration = c.expiration;
        model.idToken = c.idToken;
        EXPECT_EQ(model.isTokenValid(now), c.valid) << c.name;
    }
}

TEST(AuthModelTest, CopiesReplaceOneFieldAndTheTextFormHidesTokens)
{
    oidc::OidcUser user;
    user.idToken = QStringLiteral("secret-id");
    user.accessToken = QStringLiteral("secret-access");
    user.refreshToken = QStringLiteral("secret-refresh");
    user.receivedAt = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00Z"), Qt::ISODate);
    user.expiresIn = 300;
    // `fromTokens` turns the lifetime into a point in time: received at 12:00:00 with 300 seconds
    // gives an expiration of 12:05:00.
    const AuthModel model = AuthModel::fromTokens(user).withUserDetails(dorvo::test::sampleUser("u1"));
    EXPECT_EQ(model.accessTokenExpiration, user.receivedAt.addSecs(300));
    // Without a lifetime there is no expiration, which is the case where `isTokenValid` turns to
    // the id token.
    user.expiresIn.reset();
    EXPECT_EQ(AuthModel::fromTokens(user).accessTokenExpiration, std::nullopt);

    // Putting the former details back must give a model equal to the first one. That shows both
    // that equality compares the user details and that the copy changed nothing else.
    const AuthModel renamed = model.withUserDetails(dorvo::test::sampleUser("u1", "Augusta"));
    EXPECT_NE(renamed, model);
    EXPECT_EQ(renamed.withUserDetails(model.userDetails), model);
    EXPECT_EQ(renamed.accessToken, model.accessToken);
    EXPECT_EQ(renamed.idToken, model.idToken);
    EXPECT_EQ(renamed.refreshToken, model.refreshToken);
    EXPECT_EQ(renamed.accessTokenExpiration, model.accessTokenExpiration);
    // An empty value is a legal replacement and must not carry the refresh token away with it.
    EXPECT_EQ(model.withAccessToken(std::nullopt).refreshToken, model.refreshToken);
    EXPECT_TRUE(AuthModel().isEmpty());
    EXPECT_FALSE(model.isEmpty());

    const QString text = model.toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("AuthModel("))) << text.toStdString();
    for (const char *fieldName : {"accessToken", "idToken", "refreshToken", "userDetails", "accessTokenExpiration"})
        EXPECT_TRUE(text.contains(QLatin1String(fieldName))) << fieldName;
    // The token values are distinctive strings, so a plain substring search finds a leak anywhere
    // in the text, while the field names themselves are expected to appear.
    for (const char *secret : {"secret-id", "secret-access", "secret-refresh"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
}

// ---- Initialisation ----

TEST(SessionTest, RestoresTheStoredUserAtStartWithItsDetailsAndSpace)
{
    SessionFixture f;
    // Has to be set before anything reads the notifier or the identity client: the factory runs
    // `prepare` once, when it creates the fake, and a later assignment would reach only the next
    // client.
    f.prepare = [&](fakes::FakeUserManager &fake) { fake.storedUser = f.issuedUser(); };
    test::runTask(f.store->write(fakes::kStoredUserKey, QStringLiteral("stored")));
    SessionLogCapture logs;
    // `auth()` and not `started()`, since the latter waits for the initialisation and the
    // signed-out state right after the build could no longer be seen.
    AuthNotifier *auth = f.auth();
    EXPECT_TRUE(auth->state().isEmpty());  // the build itself is signed out; the restore comes later
    EXPECT_FALSE(auth->isInitialized());
    test::runTask(auth->initialized());
    EXPECT_TRUE(auth->isLoggedIn());
    EXPECT_TRUE(f.container.read(isLoggedInProvider));
    EXPECT_EQ(f.container.read(currentAccessTokenProvider), QStringLiteral("access-1"));
    ASSERT_TRUE(auth->state().userDetails);
    EXPECT_EQ(auth->state().userDetails->id(), "u1");
    ASSERT_TRUE(f.container.read(personalSpaceProvider)->state());
    EXPECT_EQ(f.container.read(personalSpaceProvider)->state()->id(), "space-1");
    // The very first request already carries the restored token, so the details are fetched with
    // the token being restored and not with whatever the still empty session state holds.
    EXPECT_EQ(f.backend.requests()[0].header("Authorization"), "Bearer access-1");
    EXPECT_TRUE(logs.has(LogLevel::Info, QStringLiteral("Initializing Auth with UserManager")));
    // Exact comparison: a stored token that is still valid must not cause a refresh.
    EXPECT_EQ(f.manager().calls, QStringList{QStringLiteral("initialize")});
}

TEST(SessionTest, AnExpiredStoredTokenIsRefreshedAtStart)
{
    SessionFixture f;
    f.prepare = [&](fakes::FakeUserManager &fake) {
        // Issued with 60 seconds and then dated back by 120, so the access token ran out 60
        // seconds ago. The id token is still good for an hour, which shows that the known
        // expiration decides and the id token does not rescue the session. The assignment has to
        // precede the change of `receivedAt`, as it replaces the whole user.
        fake.storedUser = f.issuedUser(QStringLiteral("old"), 60);
        fake.storedUser->receivedAt = f.now.addSecs(-120);
        fake.refreshUser = f.issuedUser(QStringLiteral("new"));
    };
    test::runTask(f.store->write(fakes::kStoredUserKey, QStringLiteral("stored")));
    SessionLogCapture logs;
    AuthNotifier *auth = f.started();
    EXPECT_TRUE(logs.has(LogLevel::Info,
                         QStringLiteral("User loaded from storage, but token is expired. Attempting refresh on startup.")));
    EXPECT_EQ(auth->state().accessToken, QStringLiteral("access-new"));
    // The refresh follows the initialisation on the same client. No sign-in appears in the list,
    // so the user does not get to see a browser.
    EXPECT_EQ(f.manager().calls, (QStringList{QStringLiteral("initialize"), QStringLiteral("refresh")}));
}

TEST(SessionTest, AFailedInitialisationStaysSignedOutAndStillCompletes)
{
    SessionFixture f;
    f.prepare = [](fakes::FakeUserManager &fake) {
        fake.initializeError = std::make_exception_ptr(std::runtime_error("discovery failed"));
    };
    SessionLogCapture logs;
    // `started()` waits for `initialized()`, so this line also checks that the wait ends and does
    // not throw when the identity client fails. Callers that wait for the session at start-up
    // would otherwise hang or have to handle the error themselves.
    AuthNotifier *auth = f.started();
    EXPECT_TRUE(auth->isInitialized());
    EXPECT_TRUE(auth->state().isEmpty());
    EXPECT_TRUE(logs.has(LogLevel::Error, QStringLiteral("Error during Auth initialization")));
}

// ---- ensureValidToken ----

TEST(EnsureValidTokenTest, RefreshesOnlyWithinThirtySecondsOfTheExpiration)
{
    struct Case {
        const char *name;
        std::optional<qint64> secondsLeft;  // none: no expiration, a valid id token
        int refreshes;
    };
    // The limit is strict: with exactly 30 seconds left the token is used as it is, with 29 it is
    // replaced although it is still valid.
    for (const Case &c : {Case{"30 s ahead", 30, 0}, Case{"29 s ahead", 29, 1}, Case{"an hour ahead", 3600, 0},
                          Case{"no expiration", std::nullopt, 0}}) {
        // Without a lifetime the session has no expiration to measure against, and the id token,
        // good for an hour, keeps the token valid. With one, the clock moves by 3600 minus the
        // seconds left: for 29 that is 3571 seconds after the sign-in.
        SignedIn f(c.secondsLeft ? std::optional<qint64>(3600) : std::nullopt);
        // The clock moves so that the stored expiration lies `secondsLeft` ahead.
        if (c.secondsLeft)
            f.now = f.now.addSecs(3600 - *c.secondsLeft);
        // Issued after the clock has moved, so the replacement is fresh at the new time. It is
        // prepared in the cases without a refresh too, where the unchanged "access-1" shows that
        // it was not taken.
        f.manager().refreshUser = f.issuedUser(QStringLiteral("2"));
        EXPECT_TRUE(test::runTask(f.auth->ensureValidToken())) << c.name;
        EXPECT_EQ(f.manager().calls.count(QStringLiteral("refresh")), c.refreshes) << c.name;
        EXPECT_EQ(f.auth->state().accessToken, c.refreshes ? QStringLiteral("access-2") : QStringLiteral("access-1"))
            << c.name;
    }
}

// Three requests arrive while the token is about to expire.
QCoro::Task<void> askForToken(AuthNotifier *auth, std::shared_ptr<std::vector<bool>> results)
{
    // Both parameters are taken by value and live in the coroutine frame, so the result list stays
    // reachable for as long as the call is suspended, whatever happens to the caller's variables.
    results->push_back(co_await auth->ensureValidToken());
}

TEST(EnsureValidTokenTest, ConcurrentCallersShareOneRefresh)
{
    // Success and failure both have to reach every waiting caller, so the same race is run once
    // with each outcome.
    for (const bool succeeds : {true, false}) {
        SignedIn f(3600);
        // Of the 3600 seconds 10 are left, which is below the limit of 30, so all three callers
        // need a new token.
        f.now = f.now.addSecs(3590);
        // Closed before the first caller starts. A refresh that finished at once would leave the
        // second and third caller with a fresh token, and nothing would be shared.
        f.manager().refreshGate.close();
        if (succeeds)
            f.manager().refreshUser = f.issuedUser(QStringLiteral("2"));
        else
            f.manager().refreshError = std::make_exception_ptr(std::runtime_error("invalid_grant"));
        SessionLogCapture logs;
        auto results = std::make_shared<std::vector<bool>>();
        // The tasks begin to run when they are created, up to their first suspension. Keeping them
        // in the vector holds them until the results are in.
        std::vector<QCoro::Task<void>> callers;
        for (int i = 0; i < 3; ++i)
            callers.push_back(askForToken(f.auth, results));
        // One call at the gate for three callers: the first one started the refresh, and the other
        // two logged that they wait for it.
        ASSERT_TRUE(test::waitUntil([&] { return f.manager().refreshGate.waiting() == 1; }));
        EXPECT_EQ(logs.count(QStringLiteral("Refresh currently in progress. Waiting for existing future...")), 2);
        f.manager().refreshGate.open();
        ASSERT_TRUE(test::waitUntil([&] { return results->size() == 3; }));
        // The waiting callers get the outcome of the one refresh, false as well as true. A failed
        // refresh is not tried again by the next caller in the queue.
        EXPECT_EQ(*results, std::vector<bool>(3, succeeds));
        EXPECT_EQ(f.manager().calls.count(QStringLiteral("refresh")), 1);
        if (succeeds) {
            EXPECT_EQ(f.auth->state().accessToken, QStringLiteral("access-2"));
        } else {
            EXPECT_TRUE(f.auth->state().isEmpty());
            EXPECT_TRUE(f.manager().calls.contains(QStringLiteral("forgetUser")));
            EXPECT_TRUE(logs.has(LogLevel::Error, QStringLiteral("Failed to refresh token")));
        }
        // The next expiring caller starts a new refresh: the shared one is gone.
        if (succeeds) {
            // The replacement was issued at the moved time, so another 3590 seconds leave 10 once
            // more. After a failure this step makes no sense, because the session has ended and no
            // refresh token is left to use.
            f.now = f.now.addSecs(3590);
            f.manager().refreshUser = f.issuedUser(QStringLiteral("3"));
            EXPECT_TRUE(test::runTask(f.auth->ensureValidToken()));
            EXPECT_EQ(f.manager().calls.count(QStringLiteral("refresh")), 2);
        }
    }
}

TEST(EnsureValidTokenTest, WithoutARefreshTokenOrUserTheSessionEnds)
{
    struct Case {
        const char *name;
        bool withRefreshToken;
        QString warning;
        int refreshes;
    };
    for (const Case &c : {Case{"no refresh token", false,
                               QStringLiteral("No refresh token available. User needs to log in again."), 0},
                          Case{"refresh gives no user", true,
                               QStringLiteral("Token refresh returned null user. Forcing logout."), 1}}) {
        // The token lives 60 seconds and the clock moves by 120, so it is past its expiration and
        // not merely close to it. `refreshUser` stays unset, which is how the second case gets a
        // refresh that returns no user.
        SignedIn f(60, c.withRefreshToken);
        f.now = f.now.addSecs(120);
        SessionLogCapture logs;
        EXPECT_FALSE(test::runTask(f.auth->ensureValidToken())) << c.name;
        EXPECT_TRUE(logs.has(LogLevel::Warning, c.warning)) << c.name;
        EXPECT_TRUE(f.auth->state().isEmpty()) << c.name;
        EXPECT_FALSE(f.container.read(isLoggedInProvider)) << c.name;
        // Without a refresh token the identity client is not asked at all. Both ways then end
        // alike: empty state, forgotten user, empty store.
        EXPECT_EQ(f.manager().calls.count(QStringLiteral("refresh")), c.refreshes) << c.name;
        EXPECT_TRUE(f.manager().calls.contains(QStringLiteral("forgetUser"))) << c.name;
        EXPECT_TRUE(f.store->values().isEmpty()) << c.name;
    }
}

// ---- buildAuthModel ----

TEST(BuildAuthModelTest, FailuresCarryTheirMessages)
{
    // A case can spoil either the tokens, through `user`, or the answer of the backend, through
    // the fixture.
    struct Case {
        const char *name;
        std::function<void(SessionFixture &, oidc::OidcUser &)> arrange;
        QString english;
        QString german;
    };
    const QString invalidEn = QStringLiteral("The login token is invalid. Please try again later.");
    const QString invalidDe = QStringLiteral("Das Anmeldetoken ist ungültig. Bitte versuche es später erneut.");
    const QString failedEn = QStringLiteral("Failed to fetch user details. Please try again later.");
    const QString failedDe =
        QStringLiteral("Fehler beim Abrufen der Benutzerdetails. Bitte versuche es später erneut.");
    test::CannedResponse serverError;
    serverError.status = 500;
    serverError.body = R"({"messageKey":"operation_failed"})";
    // Unusable tokens and failed details are told apart by the message alone; the exception type
    // is the same. An empty answer to the details request counts as a failure just like status
    // 500.
    const std::vector<Case> cases = {
        {"no access token", [](SessionFixture &, oidc::OidcUser &user) { user.accessToken.reset(); }, invalidEn,
         invalidDe},
        {"empty id token", [](SessionFixture &, oidc::OidcUser &user) { user.idToken.clear(); }, invalidEn, invalidDe},
        {"no details", [](SessionFixture &f, oidc::OidcUser &) { f.backend.setResponse("GET", "/users/me", ok("")); },
         failedEn, failedDe},
        {"details request fails",
         [serverError](SessionFixture &f, oidc::OidcUser &) { f.backend.setResponse("GET", "/users/me", serverError); },
         failedEn, failedDe},
    };
    for (const Case &c : cases) {
        SessionFixture f;
        // Started before `arrange` changes anything, so the start-up is over and the failure can
        // come only from the calls below.
        AuthNotifier *auth = f.started();
        oidc::OidcUser user = f.issuedUser();
        c.arrange(f, user);
        try {
            test::runTask(auth->buildAuthModel(user));
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const UserDetailsFetchException &error) {
            // `what()` is the same in every case and meant for logs. The text for the user is a
            // function of the language context, so it is resolved once for each language.
            EXPECT_STREQ(error.what(), "UserDetailsFetchException");
            EXPECT_EQ(error.localizedMessage()(kEnglish), c.english) << c.name;
            EXPECT_EQ(error.localizedMessage()(kGerman), c.german) << c.name;
        }

        // A sign-in with such tokens ends in the same message and leaves the state alone.
        f.manager().signInUser = user;
        SessionLogCapture logs;
        const api::UiResponseModel result = test::runTask(auth->login());
        EXPECT_EQ(result.type(), api::UiResponseType::error) << c.name;
        EXPECT_EQ(result.localizedMessage(kEnglish), c.english) << c.name;
        EXPECT_TRUE(logs.has(LogLevel::Error, QStringLiteral("Failed to fetch user details after login"))) << c.name;
        EXPECT_TRUE(auth->state().isEmpty()) << c.name;
    }
    SessionFixture f;
    // No user is not an error: the result is an empty model. The count of zero also covers the
    // start-up, which had no stored user and so nothing to fetch.
    EXPECT_TRUE(test::runTask(f.started()->buildAuthModel(std::nullopt)).isEmpty());
    EXPECT_EQ(f.backend.requests().size(), 0u);
}

TEST(BuildAuthModelTest, AMissingPersonalSpaceSignsInAndStoresACriticalError)
{
    test::CannedResponse notFound;
    notFound.status = 404;
    test::CannedResponse serverError;
    serverError.status = 500;
    serverError.body = R"({"messageKey":"operation_failed"})";
    struct Case {
        const char *name;
        test::CannedResponse response;
        QString log;
    };
    // Unlike missing user details, a missing space does not stop the sign-in: login reports
    // success and the problem goes to the critical error state instead. A successful answer
    // without a body has its own log line, while any of the two error statuses gives the API error
    // line.
    for (const Case &c : {Case{"no body", ok(""), QStringLiteral("No private space data returned")},
                          Case{"not found", notFound, QStringLiteral("API error when fetching private space")},
                          Case{"server error", serverError, QStringLiteral("API error when fetching private space")}}) {
        SessionFixture f;
        // Replaces the good answer set by the fixture's constructor. Nothing has asked for the
        // space yet, since that happens while the tokens of a user are turned into a model.
        f.backend.setResponse("GET", "/spaces/private", c.response);
        AuthNotifier *auth = f.started();
        f.manager().signInUser = f.issuedUser();
        SessionLogCapture logs;
        EXPECT_EQ(test::runTask(auth->login()).type(), api::UiResponseType::success) << c.name;
        EXPECT_TRUE(auth->isLoggedIn()) << c.name;
        EXPECT_TRUE(logs.has(LogLevel::Error, c.log)) << c.name;
        ConnectionErrorNotifier *errors = f.container.read(connectionErrorProvider);
        ASSERT_TRUE(errors->state()) << c.name;
        EXPECT_TRUE(errors->state()->is<PersonalSpaceError>()) << c.name;
        EXPECT_EQ(errors->messageFor(QStringLiteral("en")),
                  QStringLiteral("Your personal space could not be loaded. This is required for the application to "
                                 "function."));
        EXPECT_EQ(errors->messageFor(QStringLiteral("de")),
                  QStringLiteral("Dein persönlicher Space konnte nicht geladen werden. Dies ist erforderlich, damit "
                                 "die Applikation funktioniert."));
        EXPECT_EQ(f.container.read(personalSpaceProvider)->state(), std::nullopt) << c.name;
    }
}

// ---- login ----

TEST(LoginTest, OnlyLocalRedirectPathsArePassedOn)
{
    struct Case {
        QString redirect;
        bool kept;
    };
    // A path is kept when it starts with one slash that is followed by neither a slash nor a
    // backslash. "//host/chat" names a host in spite of its leading slash, and browsers read "/\\"
    // in the same way. "chat/abc" is dropped for lack of the slash, and a scheme in front fails
    // the same rule.
    for (const Case &c : {Case{QStringLiteral("/chat/abc"), true}, Case{QStringLiteral("/knowledge?folder=1"), true},
                          Case{QStringLiteral("//evil.example/chat"), false},
                          Case{QStringLiteral("https://evil.example/chat"), false},
                          Case{QStringLiteral("ai.dorvo.app:/chat"), false}, Case{QStringLiteral("chat/abc"), false},
                          Case{QStringLiteral("/\\evil.example"), false}, Case{QString(), false}}) {
        EXPECT_EQ(AuthNotifier::safeRedirectUrl(c.redirect).has_value(), c.kept) << c.redirect.toStdString();
    }

    SessionFixture f;
    AuthNotifier *auth = f.started();
    f.manager().signInUser = f.issuedUser();
    SessionLogCapture logs;
    // A blocked redirect does not stop the sign-in. The login goes ahead without a return
    // location, and the login hint still arrives.
    test::runTask(auth->login(QStringLiteral("ada@example.invalid"), QStringLiteral("//evil.example/chat")));
    EXPECT_TRUE(logs.has(LogLevel::Warning, QStringLiteral("Blocked potentially unsafe redirectUrl: //evil.example/chat")));
    EXPECT_EQ(f.manager().returnLocation, std::nullopt);
    EXPECT_EQ(f.manager().loginHint, QStringLiteral("ada@example.invalid"));
    test::runTask(auth->login(std::nullopt, QStringLiteral("/chat/abc")));
    EXPECT_EQ(f.manager().returnLocation, QStringLiteral("/chat/abc"));
    EXPECT_EQ(logs.count(QStringLiteral("Blocked potentially unsafe redirectUrl: /chat/abc")), 0);
}

TEST(LoginTest, ACancelledSignInRestoresTheExactStateBefore)
{
    struct Case {
        const char *name;
        bool throwsCancel;
        QString log;
    };
    // A cancel can arrive as an exception or as a sign-in that returns no user. The caller gets
    // the same result for both; only the log level tells them apart, info for the first and
    // warning for the second.
    for (const Case &c : {Case{"cancel", true, QStringLiteral("Login was cancelled by the user.")},
                          Case{"no user", false,
                               QStringLiteral("No user returned from login. This might indicate a cancellation or "
                                              "failure without an exception.")}}) {
        SignedIn f;
        // Makes the state differ from what the sign-in had stored. A version of the cancel path
        // that rebuilt the state from the tokens would lose this name and fail the comparison
        // below.
        f.auth->updateUserDetails(dorvo::test::sampleUser("u1", "Augusta"));
        const AuthModel before = f.auth->state();
        f.manager().signInGate.close();
        // The setup left a user here, and the second case needs a sign-in that returns none.
        f.manager().signInUser.reset();
        if (c.throwsCancel)
            f.manager().signInError = std::make_exception_ptr(oidc::CancelledError());
        SessionLogCapture logs;
        // The login runs up to the closed gate as soon as it is called. The task is kept and later
        // moved into `runTask`, which waits for the remainder.
        auto running = f.auth->login();
        ASSERT_TRUE(test::waitUntil([&] { return f.manager().signInGate.waiting() == 1; }));
        // A refresh meanwhile changes the state; the cancel goes back to the state before the sign-in.
        f.auth->updateUserDetails(dorvo::test::sampleUser("u1", "Changed"));
        f.manager().signInGate.open();
        const api::UiResponseModel result = test::runTask(std::move(running));
        EXPECT_EQ(result.type(), api::UiResponseType::cancel) << c.name;
        EXPECT_EQ(result.localizedMessage(kEnglish), QStringLiteral("Cancelled"));
        EXPECT_EQ(result.localizedMessage(kGerman), QStringLiteral("Abgebrochen"));
        EXPECT_EQ(result.persist(), false);
        EXPECT_EQ(f.auth->state(), before) << c.name;
        EXPECT_TRUE(logs.has(c.throwsCancel ? LogLevel::Info : LogLevel::Warning, c.log)) << c.name;
    }
}

TEST(LoginTest, ResultsOfASuccessfulAndAnUnexpectedlyFailedSignIn)
{
    SessionFixture f;
    AuthNotifier *auth = f.started();
    f.manager().signInError = std::make_exception_ptr(std::runtime_error("token endpoint unreachable"));
    SessionLogCapture logs;
    api::UiResponseModel result = test::runTask(auth->login());
    EXPECT_EQ(result.type(), api::UiResponseType::error);
    EXPECT_EQ(result.localizedMessage(kEnglish), QStringLiteral("An unknown error occurred during login"));
    EXPECT_EQ(result.localizedMessage(kGerman), QStringLiteral("Ein unbekannter Fehler ist während der Anmeldung aufgetreten"));
    EXPECT_TRUE(logs.has(LogLevel::Error, QStringLiteral("An unexpected error occurred during login")));
    EXPECT_TRUE(auth->state().isEmpty());

    // The same notifier is used for the second attempt, so a failed sign-in must not block a later
    // one. The error has to be removed by hand, as the fake would go on throwing it.
    f.manager().signInError = nullptr;
    f.manager().signInUser = f.issuedUser();
    result = test::runTask(auth->login());
    EXPECT_EQ(result.type(), api::UiResponseType::success);
    EXPECT_EQ(result.localizedMessage(kEnglish), QStringLiteral("Login successful"));
    EXPECT_EQ(result.localizedMessage(kGerman), QStringLiteral("Anmeldung erfolgreich"));
    EXPECT_TRUE(logs.has(LogLevel::Info, QStringLiteral("Starting OIDC login process")));
    EXPECT_TRUE(logs.has(LogLevel::Info, QStringLiteral("Login successful.")));
    EXPECT_TRUE(auth->isLoggedIn());
}

// ---- logout ----

TEST(LogoutTest, EmptiesTheStateAndForgetsTheTokensBeforeTheBrowserOpens)
{
    struct Case {
        const char *name;
        std::exception_ptr endSessionError;
        api::UiResponseType type;
        QString english;
        QString log;
    };
    // The browser step decides only what is reported. In all three cases the local session is gone
    // by then and is not brought back, in contrast to a cancelled sign-in, which restores the
    // earlier state.
    const std::vector<Case> cases = {
        {"ended", nullptr, api::UiResponseType::success, QStringLiteral("Logout successful"),
         QStringLiteral("Logout successful")},
        {"cancelled in the browser", std::make_exception_ptr(oidc::CancelledError()), api::UiResponseType::cancel,
         QStringLiteral("Cancelled"), QStringLiteral("Logout was cancelled by the user.")},
        {"failed", std::make_exception_ptr(std::runtime_error("end_session_endpoint missing")),
         api::UiResponseType::error, QStringLiteral("Logout failed."), QStringLiteral("Error during logout")},
    };
    for (const Case &c : cases) {
        SignedIn f;
        // Copied now, because the logout empties the state first and yet has to pass this token to
        // the identity server as a hint.
        const QString idToken = *f.auth->state().idToken;
        std::optional<AuthModel> stateAtForget;
        // Takes a snapshot at the moment the tokens are forgotten. An empty model there shows that
        // the state was cleared before that call, so nothing that reacts to it can still read a
        // token.
        f.manager().onForget = [&] { stateAtForget = f.auth->state(); };
        f.manager().endSessionError = c.endSessionError;
        // Precondition: without stored entries at the start, the check for an empty store at the
        // end would prove nothing.
        ASSERT_FALSE(f.store->values().isEmpty());
        SessionLogCapture logs;
        const api::UiResponseModel result = test::runTask(f.auth->logout());
        EXPECT_EQ(result.type(), c.type) << c.name;
        EXPECT_EQ(result.localizedMessage(kEnglish), c.english) << c.name;
        EXPECT_TRUE(logs.has(c.type == api::UiResponseType::error ? LogLevel::Error : LogLevel::Info, c.log)) << c.name;
        // The order matters: the tokens leave the store before the browser opens, so they are gone
        // even if the browser step is left unfinished.
        EXPECT_EQ(f.manager().calls, (QStringList{QStringLiteral("forgetUser"), QStringLiteral("endSession")})) << c.name;
        ASSERT_TRUE(stateAtForget) << c.name;
        EXPECT_TRUE(stateAtForget->isEmpty()) << c.name;
        EXPECT_EQ(f.manager().endSessionHints, QStringList{idToken}) << c.name;
        EXPECT_TRUE(f.auth->state().isEmpty()) << c.name;
        EXPECT_TRUE(f.store->values().isEmpty()) << c.name;
    }
}

TEST(LogoutTest, QuitDuringLogoutLeavesNoStoredTokens)
{
    // On the heap, so that the whole fixture can be destroyed while the logout is suspended. The
    // store and the fake client are shared pointers held by the test, which lets them be inspected
    // afterwards.
    auto f = std::make_unique<SignedIn>();
    const std::shared_ptr<oidc::MemorySecureStore> store = f->store;
    const std::shared_ptr<fakes::FakeUserManager> manager = f->managers.back();
    manager->endSessionGate.close();
    bool settled = false;
    // The lambda captures nothing and takes its data as parameters. Parameters are copied into the
    // coroutine frame, whereas captures would stay in the temporary lambda object, which is gone
    // once this statement ends.
    auto running = [](AuthNotifier *auth, bool *settled) -> QCoro::Task<void> {
        co_await auth->logout();
        *settled = true;
    }(f->auth, &settled);
    ASSERT_TRUE(test::waitUntil([&] { return manager->endSessionGate.waiting() == 1; }));
    EXPECT_TRUE(store->values().isEmpty());

    // The client quits while the browser waits: the container goes with everything in it.
    f.reset();
    // Runs the deferred deletions before the gate opens, so that the late answer from the browser
    // step meets a session that has been torn down completely.
    SessionFixture::settle();
    manager->endSessionGate.open();
    SessionFixture::settle();
    // The rest of the logout must not run: it would continue in a notifier that no longer exists.
    EXPECT_FALSE(settled);
    EXPECT_TRUE(store->values().isEmpty());
    EXPECT_TRUE(manager->disposed);
}

TEST(LogoutTest, ServerConfigurationChangeSignsOutLocallyAtOnce)
{
    SignedIn f;
    AppSettings *settings = f.container.read(appSettingsProvider);
    // The checks follow without a turn of the event loop, because the slot has to finish inside
    // the emit. Work left for a later turn would run when the settings already name the new
    // server.
    emit settings->serverConfigAboutToChange();
    // Synchronously: the new values are written right after the signal.
    EXPECT_TRUE(f.auth->state().isEmpty());
    // No "endSession" in the list: this sign-out is purely local and opens no browser.
    EXPECT_EQ(f.manager().calls, QStringList{QStringLiteral("forgetUser")});
    EXPECT_TRUE(f.store->values().isEmpty());
}

// ---- refreshUserDetails and updateUserDetails ----

TEST(RefreshUserDetailsTest, UsesTheValidTokenAndNeverRefreshes)
{
    // The lifetime is 60 seconds, so the first request goes out with a token that is still valid.
    SignedIn f(60);
    f.backend.setResponse("GET", "/users/me", ok(test_session::userJson("u1", "Augusta")));
    const api::UserDetailsDto details = test::runTask(f.auth->refreshUserDetails());
    EXPECT_EQ(details.firstName(), "Augusta");
    EXPECT_EQ(f.auth->state().userDetails, details);
    EXPECT_EQ(f.backend.requests().back().header("Authorization"), "Bearer access-1");

    // One second past the expiration. The call now has to fail before it sends anything; the
    // requests are cleared so that the empty list below speaks for this attempt alone.
    f.now = f.now.addSecs(61);
    f.backend.clear();
    SessionLogCapture logs;
    try {
        test::runTask(f.auth->refreshUserDetails());
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), "Cannot refresh user details: Access token is invalid or expired.");
    }
    EXPECT_TRUE(f.backend.requests().empty());
    // Covers both attempts, as the calls were last cleared at the end of the setup. An expired
    // token leads neither to a refresh nor to a sign-out here; renewing it is the task of
    // `ensureValidToken`.
    EXPECT_TRUE(f.manager().calls.isEmpty());
    EXPECT_TRUE(logs.has(LogLevel::Error, QStringLiteral("Failed to refresh user details")));
}

TEST(RefreshUserDetailsTest, UpdateReplacesOnlyTheDetails)
{
    SignedIn f;
    const AuthModel before = f.auth->state();
    // Created after the sign-in, whose own change of the details would otherwise be counted too.
    QSignalSpy details(f.auth, &AuthNotifier::userDetailsChanged);
    f.auth->updateUserDetails(dorvo::test::sampleUser("u1", "Augusta", "King"));
    EXPECT_EQ(f.auth->state(), before.withUserDetails(dorvo::test::sampleUser("u1", "Augusta", "King")));
    EXPECT_EQ(details.count(), 1);
    EXPECT_EQ(f.auth->displayName(), QStringLiteral("Augusta King"));
}

// ---- The identity client ----

TEST(UserManagerProviderTest, IsConfiguredFromTheSettings)
{
    SessionFixture f({{QStringLiteral("authIssuer"), QStringLiteral("https://id.example.invalid/realms/x")},
                      {QStringLiteral("authClientId"), QStringLiteral("desktop")}});
    // The reference stays valid because the fixture's list shares ownership of the fake. Issuer
    // and client id come from the settings, while both redirect addresses and the scopes do not
    // depend on the preferences given here.
    const oidc::OidcConfig &config = f.manager().config;
    EXPECT_EQ(config.issuer, QStringLiteral("https://id.example.invalid/realms/x"));
    EXPECT_EQ(config.clientId, QStringLiteral("desktop"));
    EXPECT_EQ(config.redirectUri, QStringLiteral("ai.dorvo.app://oauth2callback"));
    EXPECT_EQ(config.postLogoutRedirectUri, QStringLiteral("ai.dorvo.app://oauth2callback"));
    EXPECT_EQ(config.scopes, (QStringList{QStringLiteral("openid"), QStringLiteral("profile"), QStringLiteral("email"),
                                          QStringLiteral("offline_access"),
                                          QStringLiteral("urn:zitadel:iam:user:resourceowner")}));
    EXPECT_EQ(config.storeNamespace, QStringLiteral("oidc"));
}

TEST(UserManagerProviderTest, OnlyANewIssuerOrClientIdReplacesIt)
{
    SignedIn f(3600, true,
               {{QStringLiteral("authIssuer"), QStringLiteral("https://id.example.invalid")},
                {QStringLiteral("authClientId"), QStringLiteral("desktop")}});
    AppSettings *settings = f.container.read(appSettingsProvider);
    ASSERT_EQ(f.managers.size(), 1u);

    // Writing a value that is already set must not count as a change, and another API address is
    // no reason for a new identity client either. A replacement would sign the user out.
    settings->setString(QStringLiteral("authIssuer"), QStringLiteral("https://id.example.invalid"));
    settings->setString(QStringLiteral("authClientId"), QStringLiteral("desktop"));
    settings->setString(QStringLiteral("apiBaseUrl"), f.backend.baseUrl() + QStringLiteral("/v2"));
    // Gives a pending rebuild the chance to happen, so that the unchanged number of clients means
    // something.
    SessionFixture::settle();
    EXPECT_EQ(f.container.read(userManagerProvider), f.container.read(userManagerProvider));
    EXPECT_EQ(f.managers.size(), 1u);
    EXPECT_TRUE(f.auth->isLoggedIn());

    for (const char *key : {"authIssuer", "authClientId"}) {
        const std::size_t before = f.managers.size();
        SessionLogCapture logs;
        // The test waits on `managers` and does not call `manager()`, since that would read the
        // provider and build the new client itself. The hold on the session has to be enough to
        // bring about the replacement.
        settings->setString(QLatin1String(key), QStringLiteral("changed-") + QLatin1String(key));
        ASSERT_TRUE(test::waitUntil([&] { return f.managers.size() == before + 1; })) << key;
        ASSERT_TRUE(test::waitUntil([&] { return f.managers.back()->calls.contains(QStringLiteral("initialize")); }));
        // The client that was in use before the change is the one to be disposed, and the fake is
        // still in the list to be asked.
        EXPECT_TRUE(f.managers[before - 1]->disposed) << key;
        EXPECT_TRUE(logs.has(LogLevel::Info, QStringLiteral("Disposing UserManager"))) << key;
        EXPECT_TRUE(f.auth->state().isEmpty()) << key;
    }
}

TEST(UserManagerProviderTest, ALateInitialisationOfAReplacedClientLeavesTheStateAlone)
{
    SessionFixture f;
    test::runTask(f.store->write(fakes::kStoredUserKey, QStringLiteral("stored")));
    f.prepare = [&](fakes::FakeUserManager &fake) {
        fake.storedUser = f.issuedUser(QStringLiteral("old"));
        fake.initializeGate.close();
    };
    // Held and built by hand, because `started()` would wait for an initialisation that the closed
    // gate keeps open.
    auto hold = f.container.hold(authProvider);
    AuthNotifier *auth = f.auth();
    ASSERT_TRUE(test::waitUntil([&] { return f.managers.size() == 1 && f.managers[0]->initializeGate.waiting() == 1; }));
    // Keeps the first fake reachable after the session has let go of it, so its gate can still be
    // opened.
    const std::shared_ptr<fakes::FakeUserManager> replaced = f.managers[0];

    // The second client finds nothing stored and initialises at once.
    f.prepare = nullptr;
    test::runTask(f.store->remove(fakes::kStoredUserKey));
    f.container.read(appSettingsProvider)->setString(QStringLiteral("authIssuer"), QStringLiteral("https://other.invalid"));
    ASSERT_TRUE(test::waitUntil([&] { return f.managers.size() == 2; }));
    test::runTask(auth->initialized());
    // Put back before the gate opens, so that the old client finds a stored user and comes up with
    // a result that could be taken over.
    test::runTask(f.store->write(fakes::kStoredUserKey, QStringLiteral("stored")));

    replaced->initializeGate.open();
    // Shows that the late initialisation really went on to load the personal space. Without this
    // wait, the empty state might just mean that it had not got that far. The second client had no
    // user, so the single request belongs to the first one.
    ASSERT_TRUE(test::waitUntil([&] { return f.requestsTo("/spaces/private") == 1; }));
    SessionFixture::settle();
    EXPECT_TRUE(auth->state().isEmpty());
}

// ---- Critical errors ----

TEST(ConnectionErrorTest, TheFirstErrorWinsUntilCleared)
{
    SessionFixture f;
    ConnectionErrorNotifier *errors = f.container.read(connectionErrorProvider);
    // With nothing reported, `messageFor` gives the general text and not an empty string.
    EXPECT_EQ(errors->messageFor(QStringLiteral("en")), QStringLiteral("An unknown error occurred"));
    EXPECT_EQ(errors->messageFor(QStringLiteral("de")), QStringLiteral("Ein unbekannter Fehler ist aufgetreten"));
    errors->report(CriticalError(api::ConnectionErrorState("first")));
    // Ignored, because the first error is still in place. The same report is accepted after
    // `clear()` below.
    errors->report(CriticalError(PersonalSpaceError{}));
    ASSERT_TRUE(errors->state());
    EXPECT_EQ(errors->errorType(), QStringLiteral("ConnectionErrorState"));
    EXPECT_EQ(errors->messageFor(QStringLiteral("en")),
              api::ConnectionErrorState("first").message(kEnglish));
    errors->clear();
    EXPECT_FALSE(errors->hasError());
    errors->report(CriticalError(PersonalSpaceError{}));
    EXPECT_EQ(errors->errorType(), QStringLiteral("PersonalSpaceError"));
    EXPECT_EQ(CriticalError(UnknownCriticalError{}).message(kGerman), QStringLiteral("Ein unbekannter Fehler ist aufgetreten"));
}

TEST(ConnectionErrorTest, AnUnreachableServerIsStoredByTheApiClient)
{
    SignedIn f;
    test::CannedResponse unavailable;
    unavailable.status = 503;
    unavailable.contentType.clear();
    f.backend.setResponse("GET", "/users/me", unavailable);
    // The client cannot be built until the user agent has arrived, so it is polled for and checked
    // before use.
    const std::shared_ptr<api::ApiClient> client = test_session::readyApiClient(f.container);
    ASSERT_TRUE(client);
    http::RequestScope scope;
    // The caller still gets the exception. Storing the critical error comes on top of that and
    // does not replace it.
    EXPECT_ANY_THROW(test::runTask(api::createUsersApi(*client).getMe(scope)));
    ConnectionErrorNotifier *errors = f.container.read(connectionErrorProvider);
    ASSERT_TRUE(errors->hasError());
    EXPECT_EQ(errors->errorType(), QStringLiteral("ConnectionErrorState"));
}

TEST(ConnectionErrorTest, AnUnauthenticatedAnswerSignsOut)
{
    SignedIn f;
    test::CannedResponse unauthenticated;
    unauthenticated.status = 401;
    unauthenticated.contentType.clear();
    f.backend.setResponse("GET", "/users/me", unauthenticated);
    const std::shared_ptr<api::ApiClient> client = test_session::readyApiClient(f.container);
    ASSERT_TRUE(client);
    http::RequestScope scope;
    EXPECT_ANY_THROW(test::runTask(api::createUsersApi(*client).getMe(scope)));
    // The sign-out may finish after the failed request has already thrown, hence the wait. An
    // unauthenticated answer ends the session but is not a critical error, so the error state must
    // stay empty.
    ASSERT_TRUE(test::waitUntil([&] { return f.manager().calls.contains(QStringLiteral("forgetUser")); }));
    EXPECT_TRUE(f.auth->state().isEmpty());
    EXPECT_FALSE(f.container.read(connectionErrorProvider)->hasError());
}

// ---- The user's name ----

TEST(UpdateMyNameTest, ResultsAndTheSessionsDetails)
{
    SignedIn f;
    test::CannedResponse rejected;
    rejected.status = 400;
    rejected.body = R"({"messageKey":"unknown_key_for_test"})";
    struct Case {
        const char *name;
        test::CannedResponse response;
        api::UiResponseType type;
        QString english;
        QString german;
        std::string firstNameAfter;
    };
    // The cases share one session and build on each other: the first one stores "Augusta", and the
    // two failures must leave it in place. An empty body counts as a failure because it holds no
    // updated user to store. A message key without a known text gives the general server error.
    const std::vector<Case> cases = {
        {"renamed", ok(test_session::userJson("u1", "Augusta", "King")), api::UiResponseType::success,
         QStringLiteral("Your name was updated successfully."), QStringLiteral("Dein Name wurde erfolgreich aktualisiert."),
         "Augusta"},
        {"no body", ok(""), api::UiResponseType::error, QStringLiteral("Failed to update your name. Please try again."),
         QStringLiteral("Dein Name konnte nicht aktualisiert werden."), "Augusta"},
        {"rejected", rejected, api::UiResponseType::error, QStringLiteral("An unknown server error has occurred."),
         QStringLiteral("Ein unbekannter Serverfehler ist aufgetreten."), "Augusta"},
    };
    // Both are held over the whole loop, as a view on screen would do, so the cases work with the
    // same live session data.
    auto hold = f.container.hold(currentUserDetailsProvider);
    auto client = f.container.hold(apiClientProvider);
    ASSERT_TRUE(test_session::readyApiClient(f.container));
    for (const Case &c : cases) {
        f.backend.setResponse("PUT", "/users/me/name", c.response);
        CurrentUserDetailsNotifier *details = f.container.read(currentUserDetailsProvider);
        const std::optional<api::UiResponseModel> result =
            test::runTask(details->updateMyName(QStringLiteral("Augusta"), QStringLiteral("King")));
        EXPECT_EQ(result->type(), c.type) << c.name;
        EXPECT_EQ(result->localizedMessage(kEnglish), c.english) << c.name;
        EXPECT_EQ(result->localizedMessage(kGerman), c.german) << c.name;
        EXPECT_EQ(f.auth->state().userDetails->firstName(), c.firstNameAfter) << c.name;
        // The last request is the rename itself, so the new details are taken from its answer and
        // not fetched again afterwards.
        const auto sent = f.backend.requests().back();
        EXPECT_EQ(sent.path, "/users/me/name");
        EXPECT_EQ(sent.header("Authorization"), "Bearer access-1");
        EXPECT_EQ(nlohmann::json::parse(sent.body), (nlohmann::json{{"firstName", "Augusta"}, {"lastName", "King"}}));
    }
    ASSERT_TRUE(test::waitUntil([&] { return f.container.read(currentUserDetailsProvider)->firstName() == "Augusta"; }));
}

// ---- The critical error page ----

TEST(CriticalErrorPageTest, FeedbackCarriesTheUsersAddressAndNameAndSaysWhetherItWentOut)
{
    // The page's results carry finished text and `sendFeedbackForPage` takes no language, so the
    // expected English wording depends on this preference.
    SignedIn f(3600, true, {{QStringLiteral("language"), QStringLiteral("en")}});
    f.reporter->running = true;
    // An empty last name must not leave a trailing space: the feedback below is expected to carry
    // "Ada".
    f.auth->updateUserDetails(dorvo::test::sampleUser("u1", "Ada", ""));
    auto hold = f.container.hold(criticalErrorPageProvider);
    CriticalErrorPageNotifier *page = f.container.read(criticalErrorPageProvider);
    EXPECT_TRUE(page->feedbackAvailable());

    // The text is trimmed before it is sent, so "  It broke  " arrives as "It broke".
    ui_kit::UiResult result = test::runTask(page->sendFeedbackForPage(QStringLiteral("  It broke  ")));
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.message, QStringLiteral("Feedback sent. Thank you for helping us improve dorvo AI."));
    ASSERT_EQ(f.reporter->feedback.size(), 1u);
    EXPECT_EQ(f.reporter->feedback[0],
              (UserFeedback{QStringLiteral("It broke"), QStringLiteral("u1@example.invalid"), QStringLiteral("Ada")}));

    // Nothing is left after trimming, so this ends as a cancel and not as an error, and the
    // reporter is not called again.
    result = test::runTask(page->sendFeedbackForPage(QStringLiteral("   ")));
    EXPECT_TRUE(result.isCancelled());
    EXPECT_EQ(f.reporter->feedback.size(), 1u);

    // A failure of the reporter has to come back as an error result, so that the user is not
    // thanked for feedback that did not go out.
    f.reporter->failFeedback = true;
    result = test::runTask(page->sendFeedbackForPage(QStringLiteral("Again")));
    EXPECT_EQ(result.type, ui_kit::UiResult::Type::error);
    EXPECT_EQ(result.message, QStringLiteral("Failed to send feedback. Please try again later."));
}

// ---- Views ----

TEST(AuthNotifierTest, TheBrowserStepIsVisibleAndCancellable)
{
    SessionFixture f;
    AuthNotifier *auth = f.started();
    // Connected before the first change, so both the start and the end of the wait are counted.
    QSignalSpy waiting(auth, &AuthNotifier::browserWaitingChanged);
    f.browser->setWaiting(true);
    EXPECT_TRUE(auth->browserWaiting());
    // The request is passed on to the browser session, which counts it.
    auth->cancelBrowserStep();
    EXPECT_EQ(f.browser->cancels, 1);
    f.browser->setWaiting(false);
    EXPECT_FALSE(auth->browserWaiting());
    EXPECT_EQ(waiting.count(), 2);
}

}  // namespace
}  // namespace dorvo::shell
