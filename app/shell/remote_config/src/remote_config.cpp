/*
 * Supplies the web links and mail addresses from built-in defaults and overrides them with feature
 * flag payloads. loadRemoteConfig looks up the two payloads in turn; each passes through readGroup
 * and its model's fromJson, and replaces its entry in the state only if the values differ.
 * reloadRemoteConfig refreshes the client's flags and then takes the same path. Both coroutines
 * check an alive token after waiting, before they touch the notifier again, and log exceptions
 * instead of passing them to the caller.
 */
#include "dorvo/shell/remote_config.h"

#include <dorvo/shell/app_logger.h>
#include <dorvo/shell/app_state.h>
#include <dorvo/state/alive_token.h>

namespace dorvo::shell {

using nlohmann::json;

namespace {

const QString kUrlConfigKey = QStringLiteral("url-config");
const QString kMailConfigKey = QStringLiteral("mail-config");

QString website(const char *path)
{
    // No separator is added, so each path brings its own leading slash.
    return QStringLiteral(DORVO_WEBSITE_URL) + QLatin1String(path);
}

// Where a failure was caught; the language gives no stack trace of a caught exception.
StackTrace traceOf(const char *function)
{
    return StackTrace{QStringLiteral("dorvo::shell::ConfigNotifier::") + QLatin1String(function)};
}

/// Reads `key` of `object` into `field` when it is there and not null.
void readText(const json &object, const char *key, QString &field)
{
    const auto found = object.find(key);
    // Leaving the field alone is what keeps the default the caller put there.
    if (found == object.end() || found->is_null())
        return;
    // An empty text is still text and replaces the default. For "help", null keeps the default, ""
    // empties it, and 5 throws with "is a number, not text".
    if (!found->is_string())
        throw ConfigParseError(std::string("the value of \"") + key + "\" is a " + found->type_name() + ", not text");
    field = QString::fromStdString(found->get<std::string>());
}

// Both parameters are taken by value: the coroutine's frame then owns them while it is suspended,
// whatever the caller does with its own.
QCoro::Task<std::optional<json>> payloadOf(std::shared_ptr<AnalyticsClient> analytics, QString key)
{
    // Without an analytics client (on premise) there are no payloads.
    if (!analytics)
        co_return std::nullopt;
    const std::optional<FeatureFlagResult> result = co_await analytics->getFeatureFlagResult(key, true);
    // A flag without a result and a flag with a null payload look the same to the caller.
    if (!result || result->payload.is_null())
        co_return std::nullopt;
    co_return result->payload;
}

/// The group's model from a payload: defaults, with a log record, when it is no object or does not read.
template <typename Model>
Model readGroup(const std::optional<json> &payload, const char *groupName)
{
    if (payload && payload->is_object()) {
        try {
            // One bad value rejects the whole group: {"office": "a", "support": 5} gives the
            // default office address too, not "a".
            return Model::fromJson(*payload);
        } catch (const std::exception &error) {
            appLogger().error(QStringLiteral("Failed to parse %1 config from Map").arg(QLatin1String(groupName)),
                              LogError(error), traceOf("loadRemoteConfig"));
            return Model::defaults();
        }
    }
    // Absent payloads come here as well and are logged as "null"; an array is logged as "array".
    appLogger().warning(QStringLiteral("Unexpected payload type for %1 config: %2")
                            .arg(QLatin1String(groupName),
                                 payload ? QString::fromLatin1(payload->type_name()) : QStringLiteral("null")));
    return Model::defaults();
}

}  // namespace

UrlConfigModel UrlConfigModel::defaults()
{
    // The values fill the fields by position, so their order must match the declaration in the
    // struct.
    return {website("/help"),
            website("/legal/imprint"),
            website("/legal/app-imprint"),
            website("/legal/privacy-policy"),
            website("/legal/app-privacy-policy"),
            website("/legal/terms"),
            website("/legal/app-terms"),
            QStringLiteral(DORVO_APP_STORE_URL),
            QStringLiteral(DORVO_PLAY_STORE_URL)};
}

UrlConfigModel UrlConfigModel::fromJson(const json &object)
{
    if (!object.is_object())
        throw ConfigParseError(std::string("a URL config must be an object, not a ") + object.type_name());
    // Starting from the defaults allows partial payloads: {"help": "x"} changes help and leaves
    // the other eight links. Unknown keys are ignored.
    UrlConfigModel model = defaults();
    readText(object, "help", model.help);
    readText(object, "imprint", model.imprint);
    readText(object, "imprintApp", model.imprintApp);
    readText(object, "privacyPolicy", model.privacyPolicy);
    readText(object, "privacyPolicyApp", model.privacyPolicyApp);
    readText(object, "termsAndConditions", model.termsAndConditions);
    readText(object, "termsAndConditionsApp", model.termsAndConditionsApp);
    readText(object, "appStore", model.appStore);
    readText(object, "playStore", model.playStore);
    return model;
}

nlohmann::ordered_json UrlConfigModel::toJson() const
{
    // ordered_json keeps insertion order, so the lines below fix the order of the keys in the
    // output.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["help"] = help.toStdString();
    object["imprint"] = imprint.toStdString();
    object["imprintApp"] = imprintApp.toStdString();
    object["privacyPolicy"] = privacyPolicy.toStdString();
    object["privacyPolicyApp"] = privacyPolicyApp.toStdString();
    object["termsAndConditions"] = termsAndConditions.toStdString();
    object["termsAndConditionsApp"] = termsAndConditionsApp.toStdString();
    object["appStore"] = appStore.toStdString();
    object["playStore"] = playStore.toStdString();
    return object;
}

QString UrlConfigModel::toString() const
{
    // One arg call with all the values fills the places in a single pass. Chained calls would
    // treat a percent sequence inside a link, such as "%20", as another place to fill.
    return QStringLiteral("UrlConfigModel(help: %1, imprint: %2, imprintApp: %3, privacyPolicy: %4, "
                          "privacyPolicyApp: %5, termsAndConditions: %6, termsAndConditionsApp: %7, appStore: %8, "
                          "playStore: %9)")
        .arg(help, imprint, imprintApp, privacyPolicy, privacyPolicyApp, termsAndConditions, termsAndConditionsApp,
             appStore, playStore);
}

MailConfigModel MailConfigModel::defaults()
{
    // By position again: office first, then support.
    return {QStringLiteral(DORVO_OFFICE_MAIL), QStringLiteral(DORVO_SUPPORT_MAIL)};
}

MailConfigModel MailConfigModel::fromJson(const json &object)
{
    if (!object.is_object())
        throw ConfigParseError(std::string("a MAIL config must be an object, not a ") + object.type_name());
    // As with the links, a missing address keeps its default.
    MailConfigModel model = defaults();
    readText(object, "office", model.office);
    readText(object, "support", model.support);
    return model;
}

nlohmann::ordered_json MailConfigModel::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["office"] = office.toStdString();
    object["support"] = support.toStdString();
    return object;
}

QString MailConfigModel::toString() const
{
    return QStringLiteral("MailConfigModel(office: %1, support: %2)").arg(office, support);
}

size_t qHash(const UrlConfigModel &m, size_t seed)
{
    // Covers the same fields as operator==, so equal models hash alike; a new field has to be
    // added here too.
    return qHashMulti(seed, QStringLiteral("UrlConfigModel"), m.help, m.imprint, m.imprintApp, m.privacyPolicy,
                      m.privacyPolicyApp, m.termsAndConditions, m.termsAndConditionsApp, m.appStore, m.playStore);
}

size_t qHash(const MailConfigModel &m, size_t seed)
{
    return qHashMulti(seed, QStringLiteral("MailConfigModel"), m.office, m.support);
}

ConfigModel ConfigModel::defaults()
{
    // Each call creates new entries. As ConfigModel compares entries by address, two results of
    // defaults() are unequal although their values match.
    return {std::make_shared<const RemoteConfigEntry<UrlConfigModel>>(kUrlConfigKey, UrlConfigModel::defaults()),
            std::make_shared<const RemoteConfigEntry<MailConfigModel>>(kMailConfigKey, MailConfigModel::defaults())};
}

QString ConfigModel::toString() const
{
    // Both entries are dereferenced unchecked, so a ConfigModel must have both set.
    return QStringLiteral("ConfigModel(urlConfig: %1, mailConfig: %2)")
        .arg(urlConfig->toString(), mailConfig->toString());
}

size_t qHash(const ConfigModel &m, size_t seed)
{
    // Entries count by identity, so their addresses are what is hashed.
    return qHashMulti(seed, QStringLiteral("ConfigModel"), static_cast<const void *>(m.urlConfig.get()),
                      static_cast<const void *>(m.mailConfig.get()));
}

void ConfigNotifier::applyUrlPayload(const std::optional<json> &payload)
{
    UrlConfigModel model = readGroup<UrlConfigModel>(payload, "URL");
    // Compares the values, not the entries: a new entry with equal values would make the state
    // differ by identity. Returning here keeps the current entry object.
    if (model == state().urlConfig->value())
        return;
    // The copy shares the mail entry, so that group keeps its identity while the URL entry is
    // replaced under its old key.
    ConfigModel next = state();
    next.urlConfig = std::make_shared<const RemoteConfigEntry<UrlConfigModel>>(next.urlConfig->key(), std::move(model));
    setState(std::move(next));
}

void ConfigNotifier::applyMailPayload(const std::optional<json> &payload)
{
    MailConfigModel model = readGroup<MailConfigModel>(payload, "MAIL");
    if (model == state().mailConfig->value())
        return;
    // Copied from the state as it is now, which includes a URL entry applied just before.
    ConfigModel next = state();
    next.mailConfig =
        std::make_shared<const RemoteConfigEntry<MailConfigModel>>(next.mailConfig->key(), std::move(model));
    setState(std::move(next));
}

QCoro::Task<void> ConfigNotifier::loadRemoteConfig()
{
    // Taken before the first wait, so it can tell afterwards whether the notifier still exists.
    const state::AliveToken alive = aliveToken();
    try {
        const std::shared_ptr<AnalyticsClient> analytics = ref().read(analyticsClientProvider);
        const std::optional<json> urlPayload = co_await payloadOf(analytics, state().urlConfig->key());
        // Must come before state() or applyUrlPayload is used, since the notifier may have gone
        // during the wait.
        if (!alive)
            co_return;
        // Applied before the mail lookup starts, so a failure there leaves the new links in force.
        applyUrlPayload(urlPayload);
        const std::optional<json> mailPayload = co_await payloadOf(analytics, state().mailConfig->key());
        if (!alive)
            co_return;
        applyMailPayload(mailPayload);
    } catch (...) {
        // Payloads that do not parse are dealt with in readGroup and do not end up here, so a
        // malformed URL payload does not prevent the mail lookup.
        appLogger().error(QStringLiteral("Failed to load remote config"), LogError(std::current_exception()),
                          traceOf("loadRemoteConfig"));
    }
}

QCoro::Task<void> ConfigNotifier::reloadRemoteConfig()
{
    const state::AliveToken alive = aliveToken();
    try {
        const std::shared_ptr<AnalyticsClient> analytics = ref().read(analyticsClientProvider);
        // Without a client there is nothing to refresh, yet the load below still runs and settles
        // both groups on their defaults.
        if (analytics)
            co_await analytics->reloadFeatureFlags();
        if (!alive)
            co_return;
        // loadRemoteConfig catches its own failures, so the handler below is for reading the
        // client and refreshing its flags.
        co_await loadRemoteConfig();
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to reload remote config"), LogError(std::current_exception()),
                          traceOf("reloadRemoteConfig"));
    }
}

const state::Provider<std::shared_ptr<AnalyticsClient>> analyticsClientProvider(
    QStringLiteral("analyticsClientProvider"), [](state::Ref) -> std::shared_ptr<AnalyticsClient> {
        engine::BinaryMessenger *messenger = platformMessenger();
        // The null client is a valid result: payloadOf answers it with no payload.
        if (!messenger)
            return nullptr;
        return std::make_shared<ChannelAnalyticsClient>(messenger);
    },
    state::Lifetime::KeepAlive);

// Readers get the defaults from build until a load has replaced them; nothing here starts one.
const state::NotifierProvider<ConfigNotifier> configProvider(
    QStringLiteral("configProvider"), [](state::Ref) { return std::make_unique<ConfigNotifier>(); },
    state::Lifetime::KeepAlive);

}  // namespace dorvo::shell
