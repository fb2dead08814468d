/*
 * Runs a small OpenID Connect identity server over local HTTP for tests: it signs in one
 * configured user through the authorization code flow with PKCE. A client reads the discovery
 * document, goes through the authorize route to get a short-lived code, and trades that code at
 * the token route for an access token, a signed ID token and, if asked for, a refresh token.
 * Codes, tokens and the settings a test may change while the server runs live in one State behind
 * a mutex, because request handlers and test code both reach them. The options stay fixed after
 * construction and are read without the lock.
 */
#include "dorvo/test/identity_server.h"

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace dorvo::test {

namespace {

using Clock = std::chrono::system_clock;

constexpr auto kCodeLifetime = std::chrono::seconds(60);

std::string base64Url(const QByteArray &bytes)
{
    // The URL-safe alphabet without padding is what JWT parts and PKCE challenges require; a
    // trailing "=" would make the comparison with a client's challenge fail.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

std::string randomText(int bytes)
{
    // The buffer starts uninitialised because the system generator overwrites every byte. The
    // result is longer than the byte count: 24 bytes become 32 characters and 32 bytes become 43.
    QByteArray buffer(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(buffer.begin(), buffer.end());
    return base64Url(buffer);
}

std::string s256(const std::string &verifier)
{
    // Hashes the verifier's text as sent and encodes the 32 raw digest bytes, not their hex form,
    // giving the 43 characters that an S256 challenge has.
    return base64Url(QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256));
}

std::int64_t epochSeconds(Clock::time_point moment)
{
    return std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
}

std::string htmlEscape(const std::string &text)
{
    // One pass over the input, so the ampersand of a replacement is never escaped again. Both
    // kinds of quote are covered because the results also go into attribute values.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // A negative result marks a character that is no hex digit; formDecode relies on it to tell a
    // real escape from a stray percent sign.
    return -1;
}

std::string formDecode(const std::string &text)
{
    // Decodes one name or value, so it must run after the text has been split at "&" and "=";
    // decoding first would turn an escaped separator into a real one.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // Both digits must exist and be valid. For "%41" at index 0 the size is 3, so 2 < 3
            // holds and the byte is 4 * 16 + 1 = 65, "A". In "100%" the sign has no digits after
            // it and is copied as it stands.
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Skips the two digits; the loop's own increment then passes the percent sign.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string formEncode(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a byte of 0x80 or above could be negative as plain char, and the
    // shift below would then index outside the hex table. A space, 0x20, gives digits 2 and 0, so
    // "%20" rather than "+".
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::map<std::string, std::string> queryParams(const httplib::Request &request)
{
    // Parses the raw request target, so a query string and a posted form go through the same
    // decoder and follow the same rules for duplicates and bad escapes.
    const std::string &target = request.target;
    const auto mark = target.find('?');
    return mark == std::string::npos ? std::map<std::string, std::string>{} : decodeForm(target.substr(mark + 1));
}

std::string param(const std::map<std::string, std::string> &params, const std::string &name)
{
    // A missing parameter and an empty one both give an empty string. Callers that must tell them
    // apart check count() on the map.
    const auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}

// A redirect target with more query pairs appended, whether or not it has a query already.
std::string withQuery(const std::string &target, const std::vector<std::pair<std::string, std::string>> &pairs)
{
    return target + (target.find('?') == std::string::npos ? "?" : "&") + encodeForm(pairs);
}

void answerOAuthError(httplib::Response &response, int status, const std::string &error, const std::string &description)
{
    // Error answers carry "no-store" just as the successful token answer does, so that no cache
    // replays one to a later request.
    response.status = status;
    response.set_header("Cache-Control", "no-store");
    response.set_content(nlohmann::json{{"error", error}, {"error_description", description}}.dump(),
                         "application/json");
}

void answerPage(httplib::Response &response, int status, const std::string &title, const std::string &body)
{
    // The title is escaped here, but the body is inserted as HTML, so callers must escape any
    // request value they put into it.
    response.status = status;
    response.set_content("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + htmlEscape(title) +
                             "</title><style>body{font-family:sans-serif;max-width:28rem;margin:4rem auto;}"
                             "button{font-size:1rem;padding:.6rem 1.2rem;margin:.3rem 0;}</style></head><body><h1>" +
                             htmlEscape(title) + "</h1>" + body + "</body></html>\n",
                         "text/html; charset=utf-8");
}

}  // namespace

std::map<std::string, std::string> decodeForm(const std::string &text)
{
    std::map<std::string, std::string> params;
    std::size_t start = 0;
    // The bound includes text.size() so that the last pair is handled too. Without a further "&",
    // end becomes the size and start moves to size + 1, which ends the loop; empty text makes one
    // pass and yields nothing.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('&', start), text.size());
        const std::string pair = text.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            // When there is no "=", equals is npos and substr takes the whole pair as the name,
            // with an empty value. Only the first "=" separates, so later ones stay in the value.
            const std::string name = formDecode(pair.substr(0, equals));
            const std::string value = equals == std::string::npos ? std::string() : formDecode(pair.substr(equals + 1));
            // emplace leaves an existing entry alone, so the first of several parameters with the
            // same name wins.
            params.emplace(name, value);
        }
        start = end + 1;
    }
    return params;
}

std::string encodeForm(const std::vector<std::pair<std::string, std::string>> &pairs)
{
    std::string out;
    for (const auto &[name, value] : pairs) {
        // The separator goes in front of each pair but the first, so the result neither starts nor
        // ends with "&" and an empty list gives an empty string.
        if (!out.empty())
            out += '&';
        out += formEncode(name) + '=' + formEncode(value);
    }
    return out;
}

// Everything that changes while the server runs. Each access to these fields from a handler or a
// test call takes the mutex, which is not recursive, so a method holding it must not call another
// that locks it.
struct IdentityServer::State {
    // What the authorize step must remember for the token step: the token request has to repeat
    // the redirect URI and prove the challenge, while nonce and scope are carried over into the
    // tokens.
    struct Code {
        std::string clientId;
        std::string redirectUri;
        std::string challenge;
        std::string nonce;
        std::string scope;
        Clock::time_point expires;
    };
    struct Grant {
        std::string clientId;
        std::string scope;
        // A revoked grant stays in the map with this flag set; presenting its token gets the same
        // refusal as an unknown one.
        bool revoked = false;
    };
    struct Failure {
        int status;
        std::string error;
    };

    mutable std::mutex mutex;
    std::map<std::string, Code> codes;
    std::map<std::string, Grant> refreshTokens;
    // Maps each access token to the moment it expires. That moment is fixed at issue, so a later
    // change of the lifetime leaves tokens already handed out alone.
    std::map<std::string, Clock::time_point> accessTokens;
    int tokenRequests = 0;
    // This and nextClaims are one-shot orders from a test: the token handler takes the value out
    // and leaves nullopt, so the request after that behaves normally again.
    std::optional<Failure> nextFailure;
    std::optional<nlohmann::json> nextClaims;
    std::chrono::seconds accessTokenLifetime{300};
    std::chrono::milliseconds tokenDelay{0};
    bool autoApprove = false;
};

IdentityServer::IdentityServer(IdentityServerOptions options)
    : m_options(std::move(options))
    , m_signingKey(randomText(32))
    , m_state(std::make_shared<State>())
    , m_backend(std::make_unique<TestBackend>())
{
    // These two options are only starting values. They are copied into State because setters may
    // change them while requests are being served.
    m_state->accessTokenLifetime = m_options.accessTokenLifetime;
    m_state->autoApprove = m_options.autoApprove;
    auto &server = m_backend->server();
    // One request per connection: a kept-alive connection would hold the server's shutdown for
    // the whole keep-alive time-out.
    server.set_keep_alive_max_count(1);
    // The handlers capture this, so the object must stay at its address for as long as the backend
    // serves requests.
    server.Get(route("/.well-known/openid-configuration"),
               [this](const httplib::Request &, httplib::Response &response) { handleDiscovery(response); });
    server.Get(route("/authorize"), [this](const httplib::Request &request, httplib::Response &response) {
        bool approved = false;
        {
            // The lock covers only this read. handleAuthorize takes the same mutex to store a
            // code, so calling it with the lock still held would deadlock.
            std::lock_guard lock(m_state->mutex);
            approved = m_state->autoApprove;
        }
        handleAuthorize(queryParams(request), approved, response);
    });
    server.Post(route("/authorize"), [this](const httplib::Request &request, httplib::Response &response) {
        const auto params = decodeForm(request.body);
        // The approved form goes through handleAuthorize again with all its checks, since its
        // hidden fields come from the browser and could differ from what the page was built with.
        if (param(params, "decision") == "approve") {
            handleAuthorize(params, true, response);
            return;
        }
        // Declined on the page: the client learns it the way OAuth says, through its redirect.
        const std::string redirectUri = param(params, "redirect_uri");
        // The redirect URI is checked before declining as well; otherwise the form could send the
        // browser to any address.
        const auto &allowed = m_options.redirectUris;
        if (param(params, "client_id") != m_options.clientId ||
            std::find(allowed.begin(), allowed.end(), redirectUri) == allowed.end()) {
            answerPage(response, 400, "Sign-in failed", "<p>Unknown client or redirect URI.</p>");
            return;
        }
        response.status = 302;
        response.set_header("Location", withQuery(redirectUri, {{"error", "access_denied"},
                                                                {"state", param(params, "state")}}));
    });
    server.Post(route("/token"), [this](const httplib::Request &request, httplib::Response &response) {
        handleToken(request, response);
    });
    server.Get(route("/end_session"), [this](const httplib::Request &request, httplib::Response &response) {
        handleEndSession(request, response);
    });
}

IdentityServer::~IdentityServer() = default;

std::string IdentityServer::route(const std::string &path) const
{
    // Route patterns are regular expressions: the issuer path is taken literally.
    std::string escaped;
    for (char c : m_options.issuerPath + path) {
        // A path such as "/.well-known" becomes "/\.well-known", so its dot matches only a dot.
        // Without the escape, other characters in that place would match too.
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string IdentityServer::issuer() const
{
    // Built from the port the backend actually uses. The same string goes into the discovery
    // document and the "iss" claim, which clients compare with each other.
    return "http://127.0.0.1:" + std::to_string(m_backend->port()) + m_options.issuerPath;
}

int IdentityServer::port() const
{
    return m_backend->port();
}

bool IdentityServer::acceptsAccessToken(const std::string &token) const
{
    std::lock_guard lock(m_state->mutex);
    const auto found = m_state->accessTokens.find(token);
    // A token is valid strictly before its expiry, so one issued with a lifetime of zero is
    // refused at once. Unknown tokens are refused as well.
    return found != m_state->accessTokens.end() && Clock::now() < found->second;
}

int IdentityServer::tokenRequests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->tokenRequests;
}

std::vector<RecordedRequest> IdentityServer::requests() const
{
    return m_backend->requests();
}

std::vector<RecordedRequest> IdentityServer::requestsTo(const std::string &path) const
{
    std::vector<RecordedRequest> matching;
    for (auto &request : m_backend->requests()) {
        // The path must be equal to the issuer path plus the given one, so callers pass the
        // endpoint alone, such as "/token".
        if (request.path == m_options.issuerPath + path)
            matching.push_back(std::move(request));
    }
    return matching;
}

void IdentityServer::revokeRefreshToken(const std::string &refreshToken)
{
    std::lock_guard lock(m_state->mutex);
    // An unknown token is ignored without an error. Access tokens issued earlier stay valid until
    // they expire.
    const auto found = m_state->refreshTokens.find(refreshToken);
    if (found != m_state->refreshTokens.end())
        found->second.revoked = true;
}

void IdentityServer::failNextTokenRequest(int status, std::string error)
{
    std::lock_guard lock(m_state->mutex);
    // A second call before the next token request replaces the pending failure; they do not queue
    // up.
    m_state->nextFailure = State::Failure{status, std::move(error)};
}

void IdentityServer::overrideNextIdTokenClaims(nlohmann::json claims)
{
    std::lock_guard lock(m_state->mutex);
    // The claims wait for the next token request that succeeds; a refused one does not use them
    // up.
    m_state->nextClaims = std::move(claims);
}

void IdentityServer::setAccessTokenLifetime(std::chrono::seconds lifetime)
{
    std::lock_guard lock(m_state->mutex);
    m_state->accessTokenLifetime = lifetime;
}

void IdentityServer::setTokenDelay(std::chrono::milliseconds delay)
{
    std::lock_guard lock(m_state->mutex);
    // A token request reads the delay as it arrives, so a change does not affect one that is
    // already waiting.
    m_state->tokenDelay = delay;
}

void IdentityServer::setAutoApprove(bool autoApprove)
{
    std::lock_guard lock(m_state->mutex);
    m_state->autoApprove = autoApprove;
}

void IdentityServer::handleDiscovery(httplib::Response &response) const
{
    const std::string base = issuer();
    // The inner brace lists become JSON arrays, even the one with two strings: nlohmann builds an
    // object only when every element is itself a pair starting with a string.
    nlohmann::ordered_json document{
        {"issuer", base},
        {"authorization_endpoint", base + "/authorize"},
        {"token_endpoint", base + "/token"},
        {"response_types_supported", {"code"}},
        {"grant_types_supported", {"authorization_code", "refresh_token"}},
        {"subject_types_supported", {"public"}},
        {"id_token_signing_alg_values_supported", {"HS256"}},
        {"code_challenge_methods_supported", {"S256"}},
        {"token_endpoint_auth_methods_supported", {"none"}},
        {"scopes_supported", {"openid", "profile", "email", "offline_access"}},
    };
    // The option controls only whether the endpoint is advertised; the route itself is registered
    // either way.
    if (m_options.endSessionEndpoint)
        document["end_session_endpoint"] = base + "/end_session";
    response.set_content(document.dump(), "application/json");
}

void IdentityServer::handleAuthorize(const std::map<std::string, std::string> &params, bool approved,
                                     httplib::Response &response)
{
    const std::string redirectUri = param(params, "redirect_uri");
    const auto &allowed = m_options.redirectUris;
    // Without a known client and redirect URI there is nobody safe to send an answer to.
    if (param(params, "client_id") != m_options.clientId ||
        std::find(allowed.begin(), allowed.end(), redirectUri) == allowed.end()) {
        answerPage(response, 400, "Sign-in failed", "<p>Unknown client or redirect URI.</p>");
        return;
    }
    const std::string state = param(params, "state");
    // From here on the redirect URI is known to be registered, so errors travel back to the client
    // through it, with the client's state, instead of ending on a page.
    const auto fail = [&](const std::string &description) {
        response.status = 302;
        response.set_header("Location", withQuery(redirectUri, {{"error", "invalid_request"},
                                                                {"error_description", description},
                                                                {"state", state}}));
    };
    if (param(params, "response_type") != "code")
        return fail("response_type must be code");
    if (param(params, "code_challenge").empty() || param(params, "code_challenge_method") != "S256")
        return fail("a PKCE code challenge with method S256 is required");
    const std::string scope = param(params, "scope");
    // The added spaces make this a whole-word search: "profile openid" becomes " profile openid "
    // and matches, while "openidx" does not.
    if ((" " + scope + " ").find(" openid ") == std::string::npos)
        return fail("the openid scope is required");

    // The sign-in page carries the whole request in hidden fields, so nothing is stored between
    // showing it and the user's decision. Parameters the client did not send are left out, so that
    // the posted form does not contain them either.
    if (!approved) {
        std::string hidden;
        for (const char *name : {"response_type", "client_id", "redirect_uri", "scope", "state", "nonce",
                                 "code_challenge", "code_challenge_method", "login_hint"}) {
            if (params.count(name))
                hidden += "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" +
                          htmlEscape(param(params, name)) + "\">";
        }
        const std::string hint = param(params, "login_hint");
        answerPage(response, 200, "Sign in to the dorvo stand-in",
                   "<p>This local identity server knows one person.</p>" +
                       (hint.empty() ? std::string() : "<p>Requested account: " + htmlEscape(hint) + "</p>") +
                       "<form method=\"post\" action=\"" + m_options.issuerPath + "/authorize\">" + hidden +
                       "<button type=\"submit\" name=\"decision\" value=\"approve\">Sign in as " +
                       htmlEscape(m_options.user.displayName()) +
                       "</button><br><button type=\"submit\" name=\"decision\" value=\"deny\">Cancel</button></form>");
        return;
    }

    // The code is stored before the redirect is written, so it is already known when the client
    // comes to redeem it.
    const std::string code = randomText(24);
    {
        std::lock_guard lock(m_state->mutex);
        m_state->codes[code] = State::Code{m_options.clientId,
                                           redirectUri,
                                           param(params, "code_challenge"),
                                           param(params, "nonce"),
                                           scope,
                                           Clock::now() + kCodeLifetime};
    }
    std::vector<std::pair<std::string, std::string>> answer{{"code", code}};
    // count() is used rather than a test for emptiness, so a state that was sent empty is returned
    // empty and one never sent is not invented.
    if (params.count("state"))
        answer.emplace_back("state", state);
    response.status = 302;
    response.set_header("Location", withQuery(redirectUri, answer));
}

void IdentityServer::handleToken(const httplib::Request &request, httplib::Response &response)
{
    const auto params = decodeForm(request.body);
    std::chrono::milliseconds delay{0};
    {
        // Counting comes before the delay, so a test can see that a request has arrived while its
        // answer is still held back. The lock is released for the sleep, which lets other requests
        // and test calls go on.
        std::lock_guard counting(m_state->mutex);
        ++m_state->tokenRequests;
        delay = m_state->tokenDelay;
    }
    std::this_thread::sleep_for(delay);
    // Held from here until the answer is complete, so checking a code or refresh token and using
    // it up is one step; of two requests with the same code, only one can find it.
    std::unique_lock lock(m_state->mutex);
    // A requested failure comes before all checks, so even a malformed request uses it up, and a
    // code sent with that request remains unspent.
    if (auto failure = std::exchange(m_state->nextFailure, std::nullopt))
        return answerOAuthError(response, failure->status, failure->error, "failing as the test asked");
    // rfind with position 0 tests for a prefix, which lets a suffix such as "; charset=utf-8"
    // through.
    if (request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0)
        return answerOAuthError(response, 400, "invalid_request", "the body must be form-encoded");
    // Presence alone is enough: an empty client_secret is refused too.
    if (params.count("client_secret"))
        return answerOAuthError(response, 401, "invalid_client", "a public client has no secret");
    if (param(params, "client_id") != m_options.clientId)
        return answerOAuthError(response, 401, "invalid_client", "unknown client");

    const std::string grantType = param(params, "grant_type");
    std::string scope;
    std::string nonce;
    bool issueRefreshToken = false;
    std::string keptRefreshToken;
    if (grantType == "authorization_code") {
        const auto found = m_state->codes.find(param(params, "code"));
        if (found == m_state->codes.end())
            return answerOAuthError(response, 400, "invalid_grant", "unknown or used code");
        // Copied, because the erase below destroys the entry while the checks after it still need
        // its fields.
        const State::Code code = found->second;
        // A code is good for one attempt, right or wrong.
        m_state->codes.erase(found);
        if (Clock::now() > code.expires)
            return answerOAuthError(response, 400, "invalid_grant", "the code has expired");
        if (param(params, "redirect_uri") != code.redirectUri)
            return answerOAuthError(response, 400, "invalid_grant", "redirect_uri differs from the authorization request");
        if (code.clientId != m_options.clientId)
            return answerOAuthError(response, 400, "invalid_grant", "the code was issued to another client");
        const std::string verifier = param(params, "code_verifier");
        // PKCE allows verifiers of 43 to 128 characters. Hashing the verifier must reproduce the
        // challenge stored at the authorize step, which shows that both requests come from the
        // same client.
        if (verifier.size() < 43 || verifier.size() > 128 || s256(verifier) != code.challenge)
            return answerOAuthError(response, 400, "invalid_grant", "PKCE verification failed");
        scope = code.scope;
        nonce = code.nonce;
        // A refresh token is issued only if the authorize request asked for offline_access,
        // matched as a whole word like openid.
        issueRefreshToken = (" " + scope + " ").find(" offline_access ") != std::string::npos;
    } else if (grantType == "refresh_token") {
        const std::string presented = param(params, "refresh_token");
        const auto found = m_state->refreshTokens.find(presented);
        if (found == m_state->refreshTokens.end() || found->second.revoked)
            return answerOAuthError(response, 400, "invalid_grant", "unknown or revoked refresh token");
        if (found->second.clientId != m_options.clientId)
            return answerOAuthError(response, 400, "invalid_grant", "the refresh token was issued to another client");
        // The scope comes from the stored grant, so a scope parameter in the refresh request has
        // no effect.
        scope = found->second.scope;
        if (m_options.rotateRefreshTokens) {
            // With rotation the presented token ends here and a successor with the same scope is
            // issued below; using the old one again gets invalid_grant.
            found->second.revoked = true;
            issueRefreshToken = true;
        } else {
            keptRefreshToken = presented;
        }
    } else if (grantType.empty()) {
        return answerOAuthError(response, 400, "invalid_request", "grant_type is missing");
    } else {
        return answerOAuthError(response, 400, "unsupported_grant_type", "only authorization_code and refresh_token");
    }

    // Read once, so the access token's expiry and the ID token's "iat" and "exp" all count from
    // the same moment. The ID token lasts one hour whatever the access token's lifetime is.
    const auto now = Clock::now();
    const auto lifetime = m_state->accessTokenLifetime;
    const std::string accessToken = randomText(32);
    m_state->accessTokens[accessToken] = now + lifetime;

    nlohmann::json claims{{"iss", issuer()},
                          {"sub", m_options.user.subject},
                          {"aud", m_options.clientId},
                          {"iat", epochSeconds(now)},
                          {"exp", epochSeconds(now + std::chrono::hours(1))},
                          {"email", m_options.user.email}};
    // The nonce comes only from the authorize request. After a refresh it is empty and the claim
    // is left out.
    if (!nonce.empty())
        claims["nonce"] = nonce;
    // Overrides come after all regular claims and before signing, so a test can replace any of
    // them and still get a token whose signature matches. A null value removes the claim:
    // {"email": null} gives a token without an email.
    if (auto overrides = std::exchange(m_state->nextClaims, std::nullopt)) {
        for (const auto &[name, value] : overrides->items()) {
            if (value.is_null())
                claims.erase(name);
            else
                claims[name] = value;
        }
    }
    const std::string header = base64Url(QByteArrayLiteral(R"({"alg":"HS256","typ":"JWT"})"));
    const std::string payload = base64Url(QByteArray::fromStdString(claims.dump()));
    // The signature covers the encoded header and payload joined by a dot, so exactly these
    // strings must go into the token. The key is the text of m_signingKey itself, not the bytes it
    // encodes.
    const QByteArray signature = QMessageAuthenticationCode::hash(QByteArray::fromStdString(header + "." + payload),
                                                                  QByteArray::fromStdString(m_signingKey),
                                                                  QCryptographicHash::Sha256);

    nlohmann::ordered_json answer{{"access_token", accessToken},
                                  {"token_type", "Bearer"},
                                  {"expires_in", lifetime.count()},
                                  {"scope", scope},
                                  {"id_token", header + "." + payload + "." + base64Url(signature)}};
    // True after a code exchange with offline_access and after a rotation; in other cases the
    // answer has no refresh_token field.
    if (issueRefreshToken) {
        const std::string refreshToken = randomText(32);
        m_state->refreshTokens[refreshToken] = State::Grant{m_options.clientId, scope, false};
        answer["refresh_token"] = refreshToken;
    }
    // All shared state has been read and written by now; the response belongs to this request
    // alone and needs no lock.
    lock.unlock();
    response.set_header("Cache-Control", "no-store");
    response.set_content(answer.dump(), "application/json");
}

void IdentityServer::handleEndSession(const httplib::Request &request, httplib::Response &response)
{
    const auto params = queryParams(request);
    const std::string target = param(params, "post_logout_redirect_uri");
    const auto &allowed = m_options.redirectUris;
    // The client may leave client_id out, but one that is given must match. The return address is
    // checked against the same list as sign-in redirects, and ending the session leaves codes and
    // tokens untouched.
    const std::string clientId = param(params, "client_id");
    // Only a registered address of this client gets the redirect; anyone else sees the page.
    if (!target.empty() && (clientId.empty() || clientId == m_options.clientId) &&
        std::find(allowed.begin(), allowed.end(), target) != allowed.end()) {
        response.status = 302;
        response.set_header("Location", params.count("state") ? withQuery(target, {{"state", param(params, "state")}})
                                                              : target);
        return;
    }
    answerPage(response, 200, "Signed out", "<p>You have been signed out. You can close this window.</p>");
}

}  // namespace dorvo::test
