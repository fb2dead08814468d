/*
 * Loads feature flags with one POST request at a time and keeps the last good answer in memory. A
 * finished reply is checked for its status, parsed into a new table and swapped in as a whole, so
 * a failed load leaves the table as it was. Each finished reply ends in one signal, with an empty
 * error text on success, and callers wait for that signal instead of a return value. Changing the
 * settings cancels the running request first and empties the table last.
 */
#include <dorvo/plugins/feature_flags.h>

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace dorvo::plugins {

namespace {

Q_LOGGING_CATEGORY(lcFlags, "dorvo.plugins.analytics")

using json = nlohmann::json;
using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

EncodableValue toEncodable(const json &value)
{
    switch (value.type()) {
    case json::value_t::boolean:
        return value.get<bool>();
    case json::value_t::number_integer:
        return value.get<qint64>();
    // The JSON parser gives non-negative whole numbers this type, so 5 arrives here and -5 in the
    // case above; both leave as qint64.
    case json::value_t::number_unsigned:
        return static_cast<qint64>(value.get<quint64>());
    case json::value_t::number_float:
        return value.get<double>();
    case json::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case json::value_t::array: {
        EncodableList list;
        for (const json &item : value)
            list.push_back(toEncodable(item));
        return list;
    }
    case json::value_t::object: {
        EncodableMap map;
        for (const auto &[key, item] : value.items())
            map.insert(QString::fromStdString(key), toEncodable(item));
        return map;
    }
    default:
        return {};
    }
}

// PostHog sends payloads as JSON text; a text that is not JSON stays a text.
EncodableValue decodePayload(const json &payload)
{
    if (!payload.is_string())
        return toEncodable(payload);
    // With false as the last argument a parse error gives a discarded value instead of an
    // exception. The text "42" becomes the number 42, while "hello" does not parse and is kept as
    // text.
    const json decoded = json::parse(payload.get<std::string>(), nullptr, false);
    return decoded.is_discarded() ? toEncodable(payload) : toEncodable(decoded);
}

}  // namespace

std::optional<QHash<QString, FeatureFlag>> parseFeatureFlags(const QByteArray &body)
{
    const json document = json::parse(body.begin(), body.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
    QHash<QString, FeatureFlag> flags;
    // An object under "flags" settles the form even when it is empty: {"flags": {}} gives an empty
    // table, which counts as a successful answer, unlike nullopt.
    if (auto it = document.find("flags"); it != document.end() && it->is_object()) {
        for (const auto &[key, entry] : it->items()) {
            if (!entry.is_object())
                continue;
            FeatureFlag flag;
            flag.enabled = entry.value("enabled", false) == true;
            if (auto variant = entry.find("variant"); variant != entry.end() && variant->is_string())
                flag.variant = QString::fromStdString(variant->get<std::string>());
            if (auto metadata = entry.find("metadata"); metadata != entry.end() && metadata->is_object()) {
                if (auto payload = metadata->find("payload"); payload != metadata->end() && !payload->is_null())
                    flag.payload = decodePayload(*payload);
            }
            flags.insert(QString::fromStdString(key), flag);
        }
        return flags;
    }
    auto values = document.find("featureFlags");
    if (values == document.end() || !values->is_object())
        return std::nullopt;
    // An answer without payloads is read as if it had an empty object, so its flags are still
    // kept.
    const json payloads = document.value("featureFlagPayloads", json::object());
    for (const auto &[key, value] : values->items()) {
        FeatureFlag flag;
        // In this form a text value is the variant and also means on: "blue" gives enabled with
        // variant "blue", true gives enabled without a variant, and other values give a disabled
        // flag.
        if (value.is_string()) {
            flag.enabled = true;
            flag.variant = QString::fromStdString(value.get<std::string>());
        } else {
            flag.enabled = value == true;
        }
        if (payloads.is_object()) {
            if (auto payload = payloads.find(key); payload != payloads.end() && !payload->is_null())
                flag.payload = decodePayload(*payload);
        }
        flags.insert(QString::fromStdString(key), flag);
    }
    return flags;
}

FeatureFlagStore::FeatureFlagStore(QObject *parent)
    : QObject(parent)
{
    // Redirects are not followed, so a 302 reaches onFinished() as the final status and ends the
    // load with an error.
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

void FeatureFlagStore::configure(const QString &apiKey, const QString &host, const QString &distinctId)
{
    // Aborting makes the reply finish, which releases those waiting on the old load. It comes
    // before the table is cleared below, so nothing from the old settings stays behind.
    if (m_reply)
        m_reply->abort();
    m_apiKey = apiKey.trimmed();
    m_host = host.trimmed();
    // The request path starts with its own slash, so a host setting ending in "/ph//" is cut to
    // "/ph" and the request goes to "/ph/flags".
    while (m_host.endsWith(u'/'))
        m_host.chop(1);
    // Without an id each call draws a new one, so a caller that wants its flags evaluated for the
    // same id again must pass that id.
    m_distinctId = distinctId.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : distinctId;
    m_flags.clear();
}

bool FeatureFlagStore::isConfigured() const
{
    const QUrl host(m_host);
    return !m_apiKey.isEmpty() && host.isValid() && (host.scheme() == u"https" || host.scheme() == u"http");
}

void FeatureFlagStore::reload()
{
    if (m_reply)
        return;
    // The signal is sent before reload() returns here, so a caller must already be listening.
    if (!isConfigured()) {
        emit loadFinished(QStringLiteral("Analytics is not set up"));
        return;
    }
    // Joined as text: QUrl::resolved would drop a path prefix of the host setting.
    QNetworkRequest request(QUrl(m_host + QStringLiteral("/flags?v=2")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // In milliseconds: a transfer stalled for 30 seconds is aborted and finishes with an error, so
    // waiting callers still get an answer.
    request.setTransferTimeout(30000);
    const json body = {{"api_key", m_apiKey.toStdString()}, {"distinct_id", m_distinctId.toStdString()}};
    QNetworkReply *reply = m_network.post(request, QByteArray::fromStdString(body.dump()));
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

std::optional<FeatureFlag> FeatureFlagStore::flag(const QString &key) const
{
    const auto it = m_flags.constFind(key);
    if (it == m_flags.constEnd())
        return std::nullopt;
    // Returns a copy, which stays valid when a later load replaces the table.
    return *it;
}

void FeatureFlagStore::onFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // Cleared before the signal is sent, so a listener sees no running load and may start a new
    // one from its slot.
    if (m_reply == reply)
        m_reply = nullptr;
    QString error;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means that no HTTP answer came, and only then is the network error text used. A 401
    // also sets a reply error but is reported by its status below.
    if (reply->error() != QNetworkReply::NoError && status == 0) {
        error = reply->errorString();
    } else if (status != 200) {
        error = QStringLiteral("Feature flags request answered %1").arg(status);
    } else if (auto flags = parseFeatureFlags(reply->readAll())) {
        m_flags = std::move(*flags);
    } else {
        error = QStringLiteral("Feature flags answer is not a flags document");
    }
    if (!error.isEmpty())
        qCWarning(lcFlags) << "Loading feature flags failed:" << error;
    emit loadFinished(error);
}

}  // namespace dorvo::plugins

#include "dorvo/plugins/moc_feature_flags.cpp"
