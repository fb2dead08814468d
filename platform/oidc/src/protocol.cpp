/*
 * Makes the random values and the challenge that a sign-in sends, and takes apart what comes back:
 * id tokens, redirect queries, error codes and the stored user. No state is kept between calls. A
 * malformed token or stored user yields none instead of an exception, so the caller decides how to
 * fail.
 */
#include "protocol.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace dorvo::oidc::detail {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

}  // namespace

QString randomToken(int bytes)
{
    // The buffer may start uninitialized because generate() fills all of it. 32 bytes become 43
    // characters, 24 become 32.
    QByteArray buffer(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(buffer.begin(), buffer.end());
    return QString::fromLatin1(buffer.toBase64(kBase64Url));
}

QString pkceChallenge(const QString &verifier)
{
    // Latin-1 loses nothing here as long as the verifier is ASCII, which randomToken's output is.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256).toBase64(kBase64Url));
}

QString discoveryUrl(const QString &issuer)
{
    // All trailing slashes go first, so an issuer ending in "/tenant//" gives
    // "/tenant/.well-known/openid-configuration".
    QString base = issuer;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QStringLiteral("/.well-known/openid-configuration");
}

std::optional<nlohmann::json> jwtClaims(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    // Without the abort option, Qt would skip illegal characters and decode the rest of a damaged
    // token.
    const auto decoded = QByteArray::fromBase64Encoding(parts[1].toLatin1(),
                                                        kBase64Url | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // The last argument turns parse exceptions off; a syntax error shows up as a discarded value
    // instead.
    auto claims = nlohmann::json::parse(decoded.decoded.constBegin(), decoded.decoded.constEnd(), nullptr, false);
    if (claims.is_discarded() || !claims.is_object())
        return std::nullopt;
    return claims;
}

std::map<QString, QString> decodeQuery(const QByteArray &encodedQuery)
{
    std::map<QString, QString> pairs;
    for (const QByteArray &pair : encodedQuery.split('&')) {
        if (pair.isEmpty())
            continue;
        // Only the first "=" separates: "a=b=c" is the name "a" with the value "b=c", and a bare
        // "a" gets an empty value.
        const qsizetype equals = pair.indexOf('=');
        // Plus signs are replaced before the percent escapes are decoded, so an escaped "%2B"
        // still comes out as a plus.
        const auto decode = [](QByteArray part) {
            return QString::fromUtf8(QByteArray::fromPercentEncoding(part.replace('+', ' ')));
        };
        const QString name = decode(pair.left(equals < 0 ? pair.size() : equals));
        const QString value = equals < 0 ? QString() : decode(pair.mid(equals + 1));
        pairs.emplace(name, value);
    }
    return pairs;
}

std::string printableErrorCode(const std::string &code)
{
    // OAuth error codes are short and made of %x20-21 / %x23-5B / %x5D-7E; anything else is not
    // an error code and is not repeated.
    if (code.empty() || code.size() > 64)
        return "unknown";
    for (unsigned char c : code) {
        if (c < 0x20 || c > 0x7E || c == '"' || c == '\\')
            return "unknown";
    }
    return code;
}

QString serializeUser(const OidcUser &user)
{
    // Absent optional fields are left out rather than written as null, and parseStoredUser reads a
    // missing one back as none.
    nlohmann::json stored{{"idToken", user.idToken.toStdString()},
                          {"receivedAt", user.receivedAt.toUTC().toString(Qt::ISODateWithMs).toStdString()}};
    if (user.accessToken)
        stored["accessToken"] = user.accessToken->toStdString();
    if (user.refreshToken)
        stored["refreshToken"] = user.refreshToken->toStdString();
    if (user.expiresIn)
        stored["expiresIn"] = *user.expiresIn;
    return QString::fromStdString(stored.dump());
}

std::optional<OidcUser> parseStoredUser(const QString &text)
{
    const auto stored = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (stored.is_discarded() || !stored.is_object())
        return std::nullopt;
    const auto textField = [&](const char *name) -> std::optional<QString> {
        const auto found = stored.find(name);
        if (found == stored.end() || !found->is_string())
            return std::nullopt;
        return QString::fromStdString(found->get<std::string>());
    };
    OidcUser user;
    const auto idToken = textField("idToken");
    const auto receivedAt = textField("receivedAt");
    if (!idToken || !receivedAt)
        return std::nullopt;
    user.idToken = *idToken;
    user.receivedAt = QDateTime::fromString(*receivedAt, Qt::ISODateWithMs);
    if (!user.receivedAt.isValid())
        return std::nullopt;
    user.accessToken = textField("accessToken");
    user.refreshToken = textField("refreshToken");
    // A missing lifetime is fine, but one that is not an integer rejects the whole user; an access
    // or refresh token of the wrong type merely reads as absent.
    if (const auto found = stored.find("expiresIn"); found != stored.end()) {
        if (!found->is_number_integer())
            return std::nullopt;
        user.expiresIn = found->get<qint64>();
    }
    return user;
}

}  // namespace dorvo::oidc::detail
