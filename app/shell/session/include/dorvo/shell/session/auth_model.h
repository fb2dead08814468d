#pragma once

#include <dorvo/api/model/company.h>
#include <dorvo/oidc/oidc_user.h>

#include <QDateTime>
#include <QDebug>
#include <QString>

#include <optional>

namespace dorvo::shell {

/// The session: the identity server's tokens, the signed-in user's details and when the access
/// token expires. All five absent is the signed-out state. A value: every change makes a copy.
struct AuthModel {
    /// The bearer token for the core API.
    std::optional<QString> accessToken;
    /// The OpenID Connect id token.
    std::optional<QString> idToken;
    /// The token that renews the access token.
    std::optional<QString> refreshToken;
    /// The signed-in user as "/users/me" returns it.
    std::optional<api::UserDetailsDto> userDetails;
    /// When the access token expires.
    std::optional<QDateTime> accessTokenExpiration;

    /// The model of an identity-server user: the expiration is the moment the token response was
    /// received plus its lifetime, none without a lifetime. The user's details stay empty.
    static AuthModel fromTokens(const oidc::OidcUser &user);

    /// Copies with one field replaced; the other four stay.
    AuthModel withAccessToken(std::optional<QString> value) const;
    AuthModel withIdToken(std::optional<QString> value) const;
    AuthModel withRefreshToken(std::optional<QString> value) const;
    AuthModel withUserDetails(std::optional<api::UserDetailsDto> value) const;
    AuthModel withAccessTokenExpiration(std::optional<QDateTime> value) const;

    /// Whether the access token can be used at `now`: never without one; with an expiration,
    /// while `now` lies strictly before it; without one, while the id token's "exp" has not
    /// passed. An id token that cannot be decoded, or has no "exp", counts as expired: without a
    /// moment to compare with, a token is not trusted.
    bool isTokenValid(const QDateTime &now) const;
    /// The same at the current time.
    bool isTokenValid() const { return isTokenValid(QDateTime::currentDateTimeUtc()); }

    /// True when nothing is set (signed out).
    bool isEmpty() const { return *this == AuthModel{}; }

    /// "AuthModel(accessToken: …, …)": tokens only as present or absent, never their values.
    QString toString() const;

    bool operator==(const AuthModel &other) const = default;
};

/// The "exp" claim of a JSON web token as a moment, or none when the token cannot be decoded
/// (not three parts, no base64url JSON object as its payload) or carries no numeric "exp".
std::optional<QDateTime> jwtExpiry(const QString &token);

QDebug operator<<(QDebug debug, const AuthModel &model);

}  // namespace dorvo::shell
