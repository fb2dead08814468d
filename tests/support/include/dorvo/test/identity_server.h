#pragma once

#include "dorvo/test/test_backend.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace dorvo::test {

/// The one person who can sign in at the stand-in identity server.
struct DemoUser {
    std::string subject = "7f3c2a10-5d4e-4b8a-9c61-0e2f4a6b8d01";
    std::string email = "dana.demo@example.com";
    std::string firstName = "Dana";
    std::string lastName = "Demo";

    std::string displayName() const { return firstName + " " + lastName; }
};

/// How the stand-in identity server is set up.
struct IdentityServerOptions {
    /// Put in front of every route and kept in the issuer ("/realms/demo" gives an issuer with a path).
    std::string issuerPath;
    std::string clientId = "dorvo-desktop";
    /// Redirect URIs the client may use for sign-in and sign-out.
    std::vector<std::string> redirectUris = {"ai.dorvo.app://oauth2callback"};
    /// GET /authorize answers with the redirect at once instead of the sign-in page.
    bool autoApprove = false;
    /// Whether the discovery document names an end-session endpoint.
    bool endSessionEndpoint = true;
    /// A refresh grant issues a new refresh token and revokes the one it used; otherwise the
    /// answer has no refresh token and the old one stays valid.
    bool rotateRefreshTokens = true;
    std::chrono::seconds accessTokenLifetime{300};
    DemoUser user;
};

/// A local OpenID Connect provider for a public client, on 127.0.0.1 with an ephemeral port:
/// discovery, the authorization endpoint (a sign-in page for people, or an at-once approval),
/// the token endpoint (authorization code with PKCE S256, refresh token with rotation) and the
/// end-session endpoint. Id tokens are HS256 JSON web tokens signed with a key made per run;
/// access tokens are opaque random texts. Handlers run on the server's threads; accessors lock.
class IdentityServer {
public:
    explicit IdentityServer(IdentityServerOptions options = {});
    ~IdentityServer();
    IdentityServer(const IdentityServer &) = delete;
    IdentityServer &operator=(const IdentityServer &) = delete;

    /// "http://127.0.0.1:<port>" followed by the issuer path.
    std::string issuer() const;
    int port() const;
    const IdentityServerOptions &options() const { return m_options; }

    /// The key the id tokens are signed with (HS256).
    const std::string &signingKey() const { return m_signingKey; }
    /// Whether `token` is an access token this server issued that has not expired.
    bool acceptsAccessToken(const std::string &token) const;

    /// Requests that reached the token endpoint so far, failed ones included.
    int tokenRequests() const;
    /// Every request received so far, oldest first.
    std::vector<RecordedRequest> requests() const;
    /// The requests received so far on one route (a path below the issuer, e.g. "/token").
    std::vector<RecordedRequest> requestsTo(const std::string &route) const;

    /// Makes `refreshToken` unusable, as an administrator's revocation would.
    void revokeRefreshToken(const std::string &refreshToken);
    /// The next token request is answered with `status` and the OAuth error `error`.
    void failNextTokenRequest(int status, std::string error);
    /// The next id token carries these claims in place of its own (a null value removes one).
    void overrideNextIdTokenClaims(nlohmann::json claims);
    void setAccessTokenLifetime(std::chrono::seconds lifetime);
    void setAutoApprove(bool autoApprove);
    /// The token endpoint waits this long before it answers (counted as a request at once).
    void setTokenDelay(std::chrono::milliseconds delay);

private:
    struct State;
    void handleDiscovery(httplib::Response &response) const;
    void handleAuthorize(const std::map<std::string, std::string> &params, bool approved, httplib::Response &response);
    void handleToken(const httplib::Request &request, httplib::Response &response);
    void handleEndSession(const httplib::Request &request, httplib::Response &response);
    std::string route(const std::string &path) const;

    IdentityServerOptions m_options;
    std::string m_signingKey;
    std::shared_ptr<State> m_state;
    std::unique_ptr<TestBackend> m_backend;
};

/// Decodes an application/x-www-form-urlencoded text ("+" is a space); a repeated name keeps its first value.
std::map<std::string, std::string> decodeForm(const std::string &text);

/// Encodes pairs as application/x-www-form-urlencoded ("+" and every reserved byte percent-encoded).
std::string encodeForm(const std::vector<std::pair<std::string, std::string>> &pairs);

}  // namespace dorvo::test
