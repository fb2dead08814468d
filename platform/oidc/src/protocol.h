#pragma once

// Small pieces of the protocol that need no server: random values, PKCE, reading id tokens and
// browser answers, and the stored form of a user.

#include "dorvo/oidc/oidc_user.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <string>

namespace dorvo::oidc::detail {

/// `bytes` random bytes from the system's CSPRNG as unpadded base64url text.
QString randomToken(int bytes);

/// The PKCE S256 challenge of a verifier: base64url(SHA-256(verifier)) without padding.
QString pkceChallenge(const QString &verifier);

/// The discovery document's address: the issuer's own path with the two well-known segments
/// appended, joined as text so that a path in the issuer is kept.
QString discoveryUrl(const QString &issuer);

/// The claims of a JSON web token (its middle part), or none when it is not one. The signature
/// is not looked at.
std::optional<nlohmann::json> jwtClaims(const QString &token);

/// The pairs of a form-encoded query ("+" is a space); a repeated name keeps its first value.
std::map<QString, QString> decodeQuery(const QByteArray &encodedQuery);

/// An OAuth error code as it may appear in a message: the code when it keeps to the characters
/// OAuth allows for one, else a placeholder.
std::string printableErrorCode(const std::string &code);

/// The stored form of a user, and back; none when the text is not one.
QString serializeUser(const OidcUser &user);
std::optional<OidcUser> parseStoredUser(const QString &text);

}  // namespace dorvo::oidc::detail
