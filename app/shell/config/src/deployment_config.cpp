/*
 * Builds, prints and hashes the record that tells the app which servers and keys to use. A record
 * read from JSON is laid over the production one, so it may name just the fields it changes. The
 * JSON form carries every field as it is, while the text form masks three of them.
 */
#include "dorvo/shell/deployment_config.h"

#include "dorvo/shell/app_constants.h"


namespace dorvo::shell {

namespace {

// The text form never shows the secrets, whatever they hold (even when they are empty).
constexpr QLatin1StringView kMask("****");

// A missing or null entry gives the fallback, but an empty text is kept as empty. Any other type
// throws: the number 5 under sentryDsn is reported as not text but number.
QString readText(const nlohmann::json &json, const char *key, const QString &fallback)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return fallback;
    if (!it->is_string())
        throw DeploymentConfigError(std::string("deployment record: \"") + key + "\" is not text but " +
                                    it->type_name());
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

DeploymentConfig::DeploymentConfig(QString authClientId, QString authIssuer, QString apiBaseUrl, QString sentryDsn,
                                   QString postHogApiKey, QString postHogHost, QString stripePublishableKey)
    : m_authClientId(std::move(authClientId)),
      m_authIssuer(std::move(authIssuer)),
      m_apiBaseUrl(std::move(apiBaseUrl)),
      m_sentryDsn(std::move(sentryDsn)),
      m_postHogApiKey(std::move(postHogApiKey)),
      m_postHogHost(std::move(postHogHost)),
      m_stripePublishableKey(std::move(stripePublishableKey))
{
}

nlohmann::ordered_json DeploymentConfig::toJson() const
{
    // This type keeps insertion order, so the output lists the fields in the order below; a plain
    // json object would sort them by key.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["authClientId"] = m_authClientId.toStdString();
    json["authIssuer"] = m_authIssuer.toStdString();
    json["apiBaseUrl"] = m_apiBaseUrl.toStdString();
    json["sentryDsn"] = m_sentryDsn.toStdString();
    json["postHogApiKey"] = m_postHogApiKey.toStdString();
    json["postHogHost"] = m_postHogHost.toStdString();
    json["stripePublishableKey"] = m_stripePublishableKey.toStdString();
    return json;
}

DeploymentConfig DeploymentConfig::fromJson(const nlohmann::json &json)
{
    if (!json.is_object())
        throw DeploymentConfigError(std::string("deployment record: expected an object, got ") + json.type_name());
    const DeploymentConfig &base = AppConstants::production();
    // Keys other than these seven are ignored. The arguments may be evaluated in any order, so
    // with two entries of a wrong type either one may be reported.
    return DeploymentConfig(readText(json, "authClientId", base.m_authClientId),
                            readText(json, "authIssuer", base.m_authIssuer),
                            readText(json, "apiBaseUrl", base.m_apiBaseUrl),
                            readText(json, "sentryDsn", base.m_sentryDsn),
                            readText(json, "postHogApiKey", base.m_postHogApiKey),
                            readText(json, "postHogHost", base.m_postHogHost),
                            readText(json, "stripePublishableKey", base.m_stripePublishableKey));
}

QString DeploymentConfig::toString() const
{
    return QStringLiteral("DeploymentConfig(authClientId: ") + m_authClientId + QStringLiteral(", authIssuer: ") +
           m_authIssuer + QStringLiteral(", apiBaseUrl: ") + m_apiBaseUrl + QStringLiteral(", sentryDsn: ") + kMask +
           QStringLiteral(", postHogApiKey: ") + kMask + QStringLiteral(", postHogHost: ") + m_postHogHost +
           QStringLiteral(", stripePublishableKey: ") + kMask + QLatin1Char(')');
}

size_t qHash(const DeploymentConfig &config, size_t seed) noexcept
{
    // Every field takes part, the masked ones too, so two records with the same text form can
    // still hash differently.
    return qHashMulti(seed, QLatin1StringView("DeploymentConfig"), config.authClientId(), config.authIssuer(),
                      config.apiBaseUrl(), config.sentryDsn(), config.postHogApiKey(), config.postHogHost(),
                      config.stripePublishableKey());
}

}  // namespace dorvo::shell
