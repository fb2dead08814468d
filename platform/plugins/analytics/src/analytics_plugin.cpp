/*
 * Answers method calls on the channel by driving one flag store. Requests that depend on a load
 * park a callback in a waiting list, and the store's end-of-load signal runs the parked callbacks
 * with the load's error text. That signal can arrive while a call into the store is still running,
 * so a callback must be parked before the call that may end its load.
 */
#include <dorvo/plugins/analytics_plugin.h>

namespace dorvo::plugins {

using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// Gives an empty string for a missing map, a missing key or a value that is not text, so callers
// cannot tell these cases from an empty argument.
QString text(const EncodableMap *map, const char *key)
{
    const EncodableValue *value = map ? map->find(EncodableValue(key)) : nullptr;
    const QString *string = value ? value->getIf<QString>() : nullptr;
    return string ? *string : QString();
}

}  // namespace

const QString AnalyticsPlugin::channelName = QStringLiteral("ai.dorvo/analytics");

void AnalyticsPlugin::registerWithRegistrar(engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<AnalyticsPlugin>(registrar->messenger()));
}

AnalyticsPlugin::AnalyticsPlugin(engine::BinaryMessenger *messenger)
    : m_channel(messenger, channelName), m_store(std::make_unique<FeatureFlagStore>())
{
    QObject::connect(m_store.get(), &FeatureFlagStore::loadFinished, m_store.get(), [this](const QString &error) {
        // The list is emptied before the callbacks run, so a callback that parks another one adds
        // it for the next load and does not disturb this loop.
        auto waiting = std::move(m_waiting);
        m_waiting.clear();
        for (const auto &then : waiting)
            then(error);
    });
    m_channel.setMethodCallHandler(
        [this](const engine::MethodCall &call, engine::MethodResult result) { handle(call, result); });
}

AnalyticsPlugin::~AnalyticsPlugin()
{
    // The handler captures this, so it is removed before the members it uses are destroyed.
    m_channel.setMethodCallHandler({});
}

void AnalyticsPlugin::handle(const engine::MethodCall &call, const engine::MethodResult &result)
{
    const EncodableMap *args = call.arguments.getIf<EncodableMap>();
    if (call.method == u"setup") {
        m_store->configure(text(args, "apiKey"), text(args, "host"), text(args, "distinctId"));
        if (m_store->isConfigured())
            m_store->reload();
        // Setup answers without waiting for the load it started; a flag request that comes in
        // meanwhile is parked until that load ends.
        result.success();
    } else if (call.method == u"disable") {
        // An on-premise client contacts the maker's analytics server no more in this run.
        m_store->configure({}, {}, {});
        result.success();
    } else if (call.method == u"reloadFeatureFlags") {
        // Parked before reload(), because without a key reload() signals the end at once and a
        // callback added afterwards would miss it.
        whenLoaded([result](const QString &error) {
            if (error.isEmpty())
                result.success();
            else
                result.error(QStringLiteral("flags-unavailable"), error);
        });
        m_store->reload();
    } else if (call.method == u"getFeatureFlagResult") {
        // The load's error is ignored below: a failed load leaves the earlier flags in place, and
        // the answer comes from those.
        const QString key = text(args, "key");
        // "sendEvent" would ask for a "$feature_flag_called" event; capture is off, so it is ignored.
        if (m_store->isLoading())
            whenLoaded([this, key, result](const QString &) { answerFlag(key, result); });
        else
            answerFlag(key, result);
    } else {
        result.notImplemented();
    }
}

void AnalyticsPlugin::answerFlag(const QString &key, const engine::MethodResult &result) const
{
    const std::optional<FeatureFlag> flag = m_store->flag(key);
    if (!flag) {
        result.success();
        return;
    }
    result.success(EncodableMap{{"key", key},
                                {"enabled", flag->enabled},
                                {"variant", flag->variant.isEmpty() ? EncodableValue() : EncodableValue(flag->variant)},
                                {"payload", flag->payload}});
}

void AnalyticsPlugin::whenLoaded(std::function<void(const QString &error)> then)
{
    m_waiting.push_back(std::move(then));
}

}  // namespace dorvo::plugins
