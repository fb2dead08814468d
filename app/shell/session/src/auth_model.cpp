/*
 * Holds the value side of the session: it turns the identity client's tokens into a model, makes
 * changed copies of that model, and decides whether its access token can still be used. The
 * copying methods leave the original untouched, so a new state can be compared with the previous
 * one. Text output shows whether tokens exist, not what they are.
 */
#include "dorvo/shell/session/auth_model.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace dorvo::shell {

namespace {

QString presence(const std::optional<QString> &token)
{
    return token ? QStringLiteral("<present>") : QStringLiteral("null");
}

}  // namespace

// Counts the expiry from the moment the tokens arrived: received at 12:00:00 with 3600 seconds to
// live gives 13:00:00. Without a lifetime it stays unset, and isTokenValid turns to the id token.
// The user details are left for the caller to add.
AuthModel AuthModel::fromTokens(const oidc::OidcUser &user)
{
    AuthModel model;
    model.accessToken = user.accessToken;
    model.idToken = user.idToken;
    model.refreshToken = user.refreshToken;
    if (user.expiresIn)
        model.accessTokenExpiration = user.receivedAt.addSecs(*user.expiresIn);
    return model;
}

// Passing nullopt clears the field. The expiration keeps its old value, so a caller that swaps the
// token must replace that as well.
AuthModel AuthModel::withAccessToken(std::optional<QString> value) const
{
    AuthModel copy = *this;
    copy.accessToken = std::move(value);
    return copy;
}

AuthModel AuthModel::withIdToken(std::optional<QString> value) const
{
    AuthModel copy = *this;
    copy.idToken = std::move(value);
    return copy;
}

AuthModel AuthModel::withRefreshToken(std::optional<QString> value) const
{
    AuthModel copy = *this;
    copy.refreshToken = std::move(value);
    return copy;
}

AuthModel AuthModel::withUserDetails(std::optional<api::UserDetailsDto> value) const
{
    AuthModel copy = *this;
    copy.userDetails = std::move(value);
    return copy;
}

AuthModel AuthModel::withAccessTokenExpiration(std::optional<QDateTime> value) const
{
    AuthModel copy = *this;
    copy.accessTokenExpiration = std::move(value);
    return copy;
}

// A stored expiration decides alone; the id token's own expiry counts only when there is none. At
// exactly 13:00:00 a stored expiration of 13:00:00 is already over, while an id token's expiry of
// 13:00:00 still holds. With neither to go by, the token counts as invalid.
bool AuthModel::isTokenValid(const QDateTime &now) const
{
    if (!accessToken)
        return false;
    if (accessTokenExpiration)
        return now < *accessTokenExpiration;
    if (idToken) {
        const std::optional<QDateTime> expiry = jwtExpiry(*idToken);
        return expiry && !(now > *expiry);
    }
    return false;
}

QString AuthModel::toString() const
{
    const QString user = userDetails ? QStringLiteral("UserDetailsDto(id: %1)").arg(QString::fromStdString(userDetails->id()))
                                     : QStringLiteral("null");
    const QString expiration = accessTokenExpiration ? accessTokenExpiration->toString(Qt::ISODateWithMs)
                                                     : QStringLiteral("null");
    // One call with all five values fills the places in a single pass, so a "%1" inside a user id
    // is not replaced again.
    return QStringLiteral("AuthModel(accessToken: %1, idToken: %2, refreshToken: %3, userDetails: %4, "
                          "accessTokenExpiration: %5)")
        .arg(presence(accessToken), presence(idToken), presence(refreshToken), user, expiration);
}

// Reads "exp" from the middle one of the token's three parts without checking the signature. A
// malformed token gives nullopt instead of an exception.
std::optional<QDateTime> jwtExpiry(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    // Without the abort option, invalid characters would be skipped and damaged input decoded to
    // something else.
    const auto decoded = QByteArray::fromBase64Encoding(parts[1].toLatin1(),
                                                        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument payload = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !payload.isObject())
        return std::nullopt;
    const QJsonValue exp = payload.object().value(QStringLiteral("exp"));
    if (!exp.isDouble())
        return std::nullopt;
    // JSON numbers arrive as doubles, and a fraction is cut off: 1700000000.9 becomes 2023-11-14
    // 22:13:20 UTC.
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(exp.toDouble()), Qt::UTC);
}

QDebug operator<<(QDebug debug, const AuthModel &model)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << model.toString();
    return debug;
}

}  // namespace dorvo::shell
