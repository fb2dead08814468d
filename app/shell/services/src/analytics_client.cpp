/*
 * Carries the analytics operations to the plugin as method calls on one channel and converts the
 * flag answers that come back. Each operation waits for the plugin's answer, and a
 * `ChannelCallError` from `callPlugin` passes through to whoever awaits the task. Answers are read
 * leniently: a missing or mistyped field leaves the default in the result.
 */
#include <dorvo/shell/services/analytics_client.h>
#include <dorvo/shell/services/channel_call.h>

namespace dorvo::shell {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

namespace {

const QString kChannel = QStringLiteral("ai.dorvo/analytics");

// Converts a channel value to JSON, calling itself for the entries of lists and maps.
nlohmann::json toJson(const EncodableValue &value)
{
    return std::visit(
        [](const auto &item) -> nlohmann::json {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, QString>) {
                return item.toStdString();
            } else if constexpr (std::is_same_v<T, QByteArray>) {
                return item.toStdString();
            } else if constexpr (std::is_same_v<T, EncodableList>) {
                // Created explicitly as an array, so an empty list becomes [] and not null. The
                // map case does the same with {}.
                nlohmann::json list = nlohmann::json::array();
                for (const EncodableValue &entry : item)
                    list.push_back(toJson(entry));
                return list;
            } else if constexpr (std::is_same_v<T, EncodableMap>) {
                nlohmann::json object = nlohmann::json::object();
                for (const auto &[key, entry] : item) {
                    // JSON object keys must be strings, so entries with other keys are dropped: a
                    // map of "a" to 1 and 2 to "x" becomes {"a":1}.
                    if (const QString *name = key.template getIf<QString>())
                        object[name->toStdString()] = toJson(entry);
                }
                return object;
            } else {
                // The remaining alternatives must convert to JSON by themselves; one that cannot
                // stops the build here.
                return item;
            }
        },
        value.variant());
}

const EncodableValue *field(const EncodableMap &map, const char *key)
{
    return map.find(EncodableValue(key));
}

}  // namespace

AnalyticsConfig analyticsConfigFrom(const QString &postHogApiKey, const QString &postHogHost)
{
    // The other fields keep their defaults, so event capture stays opted out.
    AnalyticsConfig config;
    config.apiKey = postHogApiKey;
    config.host = postHogHost;
    return config;
}

// The messenger is not owned. The `QPointer` becomes null if it is destroyed first.
ChannelAnalyticsClient::ChannelAnalyticsClient(engine::BinaryMessenger *messenger)
    : m_messenger(messenger)
{
}

QCoro::Task<void> ChannelAnalyticsClient::setup(AnalyticsConfig config)
{
    // The plugin never captures events; the flags below only say what this client asks of it.
    // Arguments built before the co_await: GCC 12 rejects string literals inside its full-expression.
    EncodableMap args{{"apiKey", config.apiKey}, {"host", config.host}};
    // Only the key and host are sent; `debug`, `optOut` and the lifecycle setting stay on this
    // side.
    co_await callPlugin(m_messenger, kChannel, QStringLiteral("setup"), std::move(args));
}

QCoro::Task<void> ChannelAnalyticsClient::reloadFeatureFlags()
{
    co_await callPlugin(m_messenger, kChannel, QStringLiteral("reloadFeatureFlags"));
}

QCoro::Task<void> ChannelAnalyticsClient::disable()
{
    co_await callPlugin(m_messenger, kChannel, QStringLiteral("disable"));
}

QCoro::Task<std::optional<FeatureFlagResult>> ChannelAnalyticsClient::getFeatureFlagResult(QString key,
                                                                                          bool sendEvent)
{
    // `key` is copied, not moved, because the result needs it after the await.
    EncodableMap args{{"key", key}, {"sendEvent", sendEvent}};
    const EncodableValue answer =
        co_await callPlugin(m_messenger, kChannel, QStringLiteral("getFeatureFlagResult"), std::move(args));
    // An answer that is not a map, such as null, means there is no result for the flag.
    const EncodableMap *map = answer.getIf<EncodableMap>();
    if (!map)
        co_return std::nullopt;
    FeatureFlagResult result;
    result.key = key;
    // The type is checked as well: an `enabled` of 1 instead of true leaves the flag off.
    if (const EncodableValue *enabled = field(*map, "enabled"); enabled && enabled->getIf<bool>())
        result.enabled = *enabled->getIf<bool>();
    if (const EncodableValue *variant = field(*map, "variant"); variant && variant->getIf<QString>())
        result.variant = *variant->getIf<QString>();
    // A payload may be of any type, so it is converted whole. One that is null looks the same as
    // one that is missing.
    if (const EncodableValue *payload = field(*map, "payload"))
        result.payload = toJson(*payload);
    co_return result;
}

}  // namespace dorvo::shell
