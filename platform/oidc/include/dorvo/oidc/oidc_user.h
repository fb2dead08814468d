#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace dorvo::oidc {

/// A signed-in user as the identity server issued it: the id token and the token response.
struct OidcUser {
    /// The OpenID Connect id token (a JSON web token).
    QString idToken;
    /// The bearer token for the core API; absent when the token response had none.
    std::optional<QString> accessToken;
    /// The token that renews the others; absent when the server issued none.
    std::optional<QString> refreshToken;
    /// When the token response was received.
    QDateTime receivedAt;
    /// The access token's lifetime in seconds ("expires_in"); absent when the response had none.
    std::optional<qint64> expiresIn;

    bool operator==(const OidcUser &) const = default;
};

}  // namespace dorvo::oidc
