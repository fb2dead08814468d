// The stand-in identity server itself: what it lets through decides what the client tests prove.
#include "dorvo/test/identity_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

using dorvo::test::decodeForm;
using dorvo::test::encodeForm;
using dorvo::test::IdentityServer;
using dorvo::test::IdentityServerOptions;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Must be an address the server's default options accept, because the authorize, token and
// end-session tests all rely on it as the good case.
const std::string kRedirect = "ai.dorvo.app://oauth2callback";
// Sent only with the token request, while kChallenge goes into the authorize request. exchange()
// and authorizeParams() must keep using the matching pair, or no code could be exchanged.
const std::string kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// base64url(SHA-256(kVerifier)), the example pair of the PKCE RFC.
const std::string kChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";

// Decodes what follows the first question mark. Without one the map is empty, so at() throws on a
// missing name and the test fails there.
std::map<std::string, std::string> queryOf(const std::string &location)
{
    const auto mark = location.find('?');
    return mark == std::string::npos ? std::map<std::string, std::string>{} : decodeForm(location.substr(mark + 1));
}

// cpp-httplib's client percent-decodes the Location header it receives, so the state keeps to
// characters that need no encoding.
Pairs authorizeParams(std::string redirectUri = kRedirect, std::string clientId = "dorvo-desktop")
{
    // code_challenge_method has to stay the last pair, because the test without PKCE takes it off
    // with pop_back().
    return {{"response_type", "code"},  {"client_id", std::move(clientId)},     {"redirect_uri", std::move(redirectUri)},
            {"scope", "openid email offline_access"}, {"state", "xyzzy-State_1"}, {"nonce", "n-0S6_WzA2Mj"},
            {"code_challenge", kChallenge},           {"code_challenge_method", "S256"}};
}

// Gives each test its own server and a client bound to that server's port. The helpers build
// requests that succeed as they stand, so a test changes just the one part it is about.
class IdentityServerTest : public ::testing::Test {
protected:
    // A test may call this again after SetUp() to run under other options. The server and client
    // are replaced together, since a client made for the earlier port would reach nothing.
    void start(IdentityServerOptions options)
    {
        m_server = std::make_unique<IdentityServer>(std::move(options));
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_server->port());
    }
    // Approval at once is the default here because code() reads the code from the redirect that
    // answers a plain GET.
    void SetUp() override
    {
        IdentityServerOptions options;
        options.autoApprove = true;
        start(options);
    }

    // Puts the issuer path in front, so the helpers also work for a server below a path: with
    // /realms/demo, the route /token becomes /realms/demo/token.
    std::string path(const std::string &route) const { return m_server->options().issuerPath + route; }

    /// A fresh code for kChallenge through the at-once approval.
    std::string code()
    {
        auto result = m_client->Get(path("/authorize") + "?" + encodeForm(authorizeParams()));
        // Throws because the ASSERT macros cannot be used in a function that returns a value.
        // googletest reports the exception as a failure of the running test.
        if (!result || result->status != 302)
            throw std::runtime_error("no code");
        return queryOf(result->get_header_value("Location")).at("code");
    }

    // The result is false when no answer came at all, so callers assert it before they look at the
    // status.
    httplib::Result token(const Pairs &form)
    {
        return m_client->Post(path("/token"), encodeForm(form), "application/x-www-form-urlencoded");
    }

    // Repeats the redirect URI and client of authorizeParams() and adds the verifier, since the
    // server checks the exchange against the request that produced the code.
    Pairs exchange(const std::string &code)
    {
        return {{"grant_type", "authorization_code"}, {"code", code},        {"redirect_uri", kRedirect},
                {"client_id", "dorvo-desktop"},       {"code_verifier", kVerifier}};
    }

    // Declared before m_client and therefore destroyed after it, so the client goes away while its
    // server still exists.
    std::unique_ptr<IdentityServer> m_server;
    std::unique_ptr<httplib::Client> m_client;
};

TEST_F(IdentityServerTest, SignInPageApprovesOrDeclinesThroughTheRedirect)
{
    // SetUp() started the server with approval at once, which would answer the GET with a redirect
    // instead of the page.
    m_server->setAutoApprove(false);
    auto page = m_client->Get(path("/authorize") + "?" + encodeForm(authorizeParams()));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Sign in as Dana Demo"), std::string::npos);
    EXPECT_NE(page->body.find("method=\"post\""), std::string::npos);
    EXPECT_NE(page->body.find("value=\"xyzzy-State_1\""), std::string::npos) << "hidden fields carry the request";

    for (const std::string decision : {"approve", "deny"}) {
        SCOPED_TRACE(decision);
        Pairs form = authorizeParams();
        form.emplace_back("decision", decision);
        auto answer = m_client->Post(path("/authorize"), encodeForm(form), "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 302);
        const std::string location = answer->get_header_value("Location");
        // Searching backwards from position 0 can match only at the start, so 0 means the location
        // begins with the redirect URI.
        EXPECT_EQ(location.rfind(kRedirect + "?", 0), 0u);
        const auto query = queryOf(location);
        EXPECT_EQ(query.at("state"), "xyzzy-State_1");
        if (decision == "approve")
            EXPECT_FALSE(query.at("code").empty());
        else
            EXPECT_EQ(query.at("error"), "access_denied");
    }
}

// With an unknown client or redirect the server must answer by itself: a redirect would carry the
// answer to an address nobody registered.
TEST_F(IdentityServerTest, AuthorizeSendsNothingToAnUnknownClientOrRedirect)
{
    // The first set pairs a foreign redirect with the known client, the second the known redirect
    // with a foreign client, so each check has to refuse without help from the other.
    for (const auto &params : {authorizeParams("https://attacker.example/cb"), authorizeParams(kRedirect, "other-client")}) {
        auto answer = m_client->Get(path("/authorize") + "?" + encodeForm(params));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 400);
        EXPECT_FALSE(answer->has_header("Location"));
    }
    // Without PKCE the client hears of it through its redirect.
    Pairs withoutPkce = authorizeParams();
    // Removes only code_challenge_method; the challenge itself is still sent.
    withoutPkce.pop_back();
    auto answer = m_client->Get(path("/authorize") + "?" + encodeForm(withoutPkce));
    ASSERT_TRUE(answer);
    EXPECT_EQ(queryOf(answer->get_header_value("Location")).at("error"), "invalid_request");
}

// Takes a request that would succeed and changes one field per case, so the expected error can
// come only from the check on that field. The last part sends one unchanged request twice.
TEST_F(IdentityServerTest, TokenEndpointChecksCodeVerifierRedirectAndClient)
{
    struct Case {
        const char *name;
        std::string field;
        std::string value;
        int status;
        std::string error;
    };
    // The challenge as verifier must fail because the server has to hash what it gets before
    // comparing. An unknown client is the one case with status 401.
    const std::vector<Case> cases{
        {"another verifier", "code_verifier", "Zm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyZm9vYmFyZm9vYg", 400, "invalid_grant"},
        {"the challenge as verifier", "code_verifier", kChallenge, 400, "invalid_grant"},
        {"another redirect URI", "redirect_uri", "ai.dorvo.app://other", 400, "invalid_grant"},
        {"another client", "client_id", "other-client", 401, "invalid_client"},
        {"an unknown grant", "grant_type", "password", 400, "unsupported_grant_type"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new code for each case, since a used one would be refused for its reuse and hide the
        // check under test.
        Pairs form = exchange(code());
        for (auto &[name, value] : form) {
            if (name == c.field)
                value = c.value;
        }
        auto answer = token(form);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status);
        // value() gives an empty string when the field is missing, so the comparison fails instead
        // of throwing.
        EXPECT_EQ(nlohmann::json::parse(answer->body).value("error", ""), c.error);
    }

    // The first answer of 200 shows the request is good, which leaves reuse as the only reason for
    // the 400 that follows.
    const std::string once = code();
    auto first = token(exchange(once));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    auto reused = token(exchange(once));
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->status, 400) << "a code is good for one exchange";
}

TEST_F(IdentityServerTest, IssuesSignedIdTokensAndRotatesRefreshTokens)
{
    IdentityServerOptions options;
    options.autoApprove = true;
    options.issuerPath = "/realms/demo";
    // Passes a copy, so options.user can still be compared with the claims further down.
    start(options);
    auto answer = token(exchange(code()));
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    const auto tokens = nlohmann::json::parse(answer->body);
    EXPECT_EQ(tokens.at("token_type"), "Bearer");
    EXPECT_EQ(tokens.at("expires_in"), 300);

    const QList<QByteArray> parts = QByteArray::fromStdString(tokens.at("id_token").get<std::string>()).split('.');
    ASSERT_EQ(parts.size(), 3);
    // The signature covers the header and payload in their encoded form, joined by the dot, so it
    // is computed over the text as received and not over decoded JSON.
    const QByteArray expected = QMessageAuthenticationCode::hash(parts[0] + "." + parts[1],
                                                                 QByteArray::fromStdString(m_server->signingKey()),
                                                                 QCryptographicHash::Sha256);
    EXPECT_EQ(QByteArray::fromBase64(parts[2], QByteArray::Base64UrlEncoding), expected);
    const auto claims = nlohmann::json::parse(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding).toStdString());
    EXPECT_EQ(claims.at("iss"), m_server->issuer());
    EXPECT_EQ(claims.at("aud"), "dorvo-desktop");
    EXPECT_EQ(claims.at("sub"), options.user.subject);
    EXPECT_EQ(claims.at("email"), options.user.email);
    EXPECT_EQ(claims.at("nonce"), "n-0S6_WzA2Mj");
    EXPECT_GT(claims.at("exp").get<std::int64_t>(), claims.at("iat").get<std::int64_t>());

    const std::string refreshToken = tokens.at("refresh_token");
    const Pairs refresh{{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}, {"client_id", "dorvo-desktop"}};
    auto renewed = token(refresh);
    ASSERT_TRUE(renewed);
    ASSERT_EQ(renewed->status, 200);
    EXPECT_NE(nlohmann::json::parse(renewed->body).at("refresh_token"), refreshToken);
    // The same form again: the renewal above replaced this refresh token, so the server must now
    // refuse it.
    auto replayed = token(refresh);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(replayed->status, 400);
    EXPECT_EQ(nlohmann::json::parse(replayed->body).at("error"), "invalid_grant");
    // The code exchange, the renewal and the refused replay; refused requests count too.
    EXPECT_EQ(m_server->tokenRequests(), 3);
}

// An unregistered target does not make the request fail: the server still answers 200 but sends no
// Location. Only the registered address gets the redirect, with the state appended.
TEST_F(IdentityServerTest, EndSessionRedirectsOnlyToARegisteredAddress)
{
    struct Case {
        std::string target;
        bool redirected;
    };
    for (const auto &c : {Case{kRedirect, true}, Case{"https://attacker.example/", false}}) {
        SCOPED_TRACE(c.target);
        const Pairs query{{"id_token_hint", "x.y.z"}, {"post_logout_redirect_uri", c.target},
                          {"client_id", "dorvo-desktop"}, {"state", "bye"}};
        auto answer = m_client->Get(path("/end_session") + "?" + encodeForm(query));
        ASSERT_TRUE(answer);
        if (c.redirected) {
            EXPECT_EQ(answer->status, 302);
            EXPECT_EQ(answer->get_header_value("Location"), kRedirect + "?state=bye");
        } else {
            EXPECT_EQ(answer->status, 200);
            EXPECT_FALSE(answer->has_header("Location"));
        }
    }
}

}  // namespace
