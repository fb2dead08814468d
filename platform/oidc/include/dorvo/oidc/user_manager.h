#pragma once

#include "dorvo/oidc/browser_session.h"
#include "dorvo/oidc/oidc_user.h"
#include "dorvo/oidc/secure_store.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace dorvo::oidc {

/// The user closed the browser step (sign-in or end of session) before it finished. The one
/// failure that callers tell apart from the others.
class CancelledError : public std::runtime_error {
public:
    CancelledError() : std::runtime_error("The user cancelled the browser step") {}
};

/// How the identity client of a public client is set up.
struct OidcConfig {
    /// The issuer URL; the discovery document lies under its own path.
    QString issuer;
    QString clientId;
    QString redirectUri;
    QString postLogoutRedirectUri;
    QStringList scopes;
    /// The namespace of the token store's keys.
    QString storeNamespace;
    /// Tokens are renewed this long before they expire, by the client's own timer.
    std::chrono::seconds refreshLeadTime{60};
    /// How long the end of a session waits for the browser's redirect before giving up on it.
    std::chrono::seconds endSessionWait{10};
};

/// The configured identity client (the "user manager"). Creating it contacts no server; errors
/// of discovery, storage or the network surface from the operation that needed them. Disposing
/// it ends its requests without resuming their awaiters and stops its timer.
class UserManager {
public:
    virtual ~UserManager() = default;

    /// Loads the stored user, if any, from the token store.
    virtual QCoro::Task<void> initialize() = 0;
    /// The stored signed-in user, or none.
    virtual std::optional<OidcUser> currentUser() const = 0;
    /// Runs the authorization-code flow in the browser; the user, or none. Throws CancelledError
    /// when the user closes the browser step; other failures are thrown as they come.
    virtual QCoro::Task<std::optional<OidcUser>> signIn(std::optional<QString> loginHint,
                                                        std::optional<QString> returnLocation) = 0;
    /// Renews the tokens with the stored refresh token; the user with new tokens, or none.
    virtual QCoro::Task<std::optional<OidcUser>> refresh() = 0;
    /// Ends the session at the identity server in the browser with `idTokenHint`, waiting for the
    /// post-logout redirect at most `OidcConfig::endSessionWait`. Throws CancelledError when the
    /// user closes the browser step. Callers forget the user first, so the hint is passed in.
    virtual QCoro::Task<void> endSession(QString idTokenHint) = 0;
    /// Removes the stored tokens and reports no current user, without contacting the server.
    virtual QCoro::Task<void> forgetUser() = 0;
    /// Stops the client's timer and ends its requests.
    virtual void dispose() = 0;
};

/// The identity client over the app's HTTP layer, keeping its tokens in `store` and running the
/// browser steps in `browser`.
std::unique_ptr<UserManager> createUserManager(OidcConfig config, std::shared_ptr<SecureStore> store,
                                               std::shared_ptr<BrowserSession> browser);

}  // namespace dorvo::oidc
