/*
 * Turns calls on the crash reporting channel into the client's structs and passes them to
 * SentryClient, which holds the scope and does the uploading. handle() reads arguments through
 * small helpers that replace a missing or wrongly typed value with an empty text, a fallback
 * number or the current time, so a malformed call is not refused. It does not ask whether
 * reporting is on: that is left to the client, whose empty id becomes null in the answer. Calls
 * are answered before handle() returns, without waiting for an upload.
 */
#include <dorvo/plugins/crash_reporting_plugin.h>

namespace dorvo::plugins {

using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// Accepts a null map, so the readers below work unchanged when a call has no arguments or a nested
// map is missing.
const EncodableValue *field(const EncodableMap *map, const char *key)
{
    return map ? map->find(EncodableValue(key)) : nullptr;
}

// A missing key, a value that is not text and an empty text look the same to the caller. A "start"
// without "dsn" thus reaches the client with an empty DSN, which it turns down.
QString text(const EncodableMap *map, const char *key)
{
    const EncodableValue *value = field(map, key);
    const QString *string = value ? value->getIf<QString>() : nullptr;
    return string ? *string : QString();
}

// Numbers may arrive as doubles; the cast drops the fraction, so 404.9 becomes 404. Values of
// other types, numeric text included, give the fallback.
qint64 integer(const EncodableMap *map, const char *key, qint64 fallback = 0)
{
    const EncodableValue *value = field(map, key);
    if (!value)
        return fallback;
    if (const qint64 *number = value->getIf<qint64>())
        return *number;
    if (const double *number = value->getIf<double>())
        return static_cast<qint64>(*number);
    return fallback;
}

QDateTime moment(const EncodableMap *map, const char *key)
{
    // The fallback of -1 marks a missing time, so each negative value means "now". 0 is a real
    // time, the start of the epoch.
    const qint64 ms = integer(map, key, -1);
    return ms < 0 ? QDateTime::currentDateTimeUtc() : QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Flattens a nested map to texts. With {"a": "x", "b": 5, "c": null}, "a" is copied, "b" gets the
// debug text of 5 and "c" is left out. Entries whose key is not text are skipped, and a missing
// map gives an empty result.
QMap<QString, QString> textMap(const EncodableMap *map, const char *key)
{
    QMap<QString, QString> result;
    const EncodableValue *value = field(map, key);
    const EncodableMap *entries = value ? value->getIf<EncodableMap>() : nullptr;
    if (!entries)
        return result;
    for (const auto &[name, entry] : *entries) {
        const QString *nameText = name.getIf<QString>();
        if (!nameText)
            continue;
        if (const QString *entryText = entry.getIf<QString>())
            result.insert(*nameText, *entryText);
        else if (!entry.isNull())
            result.insert(*nameText, engine::toDebugString(entry));
    }
    return result;
}

// Tells the caller with null, not an empty text, that nothing was sent.
EncodableValue idOrNull(const QString &id)
{
    return id.isEmpty() ? EncodableValue() : EncodableValue(id);
}

}  // namespace

const QString CrashReportingPlugin::channelName = QStringLiteral("ai.dorvo/crash_reporting");

void CrashReportingPlugin::registerWithRegistrar(engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<CrashReportingPlugin>(registrar->messenger()));
}

CrashReportingPlugin::CrashReportingPlugin(engine::BinaryMessenger *messenger)
    : m_channel(messenger, channelName), m_client(std::make_unique<SentryClient>())
{
    m_channel.setMethodCallHandler(
        [this](const engine::MethodCall &call, engine::MethodResult result) { handle(call, result); });
}

CrashReportingPlugin::~CrashReportingPlugin()
{
    // The handler calls into this object, so the channel must let go of it before the client is
    // destroyed.
    m_channel.setMethodCallHandler({});
}

void CrashReportingPlugin::handle(const engine::MethodCall &call, const engine::MethodResult &result)
{
    const EncodableMap *args = call.arguments.getIf<EncodableMap>();
    const QString &method = call.method;
    if (method == u"start") {
        SentryOptions options;
        options.dsn = text(args, "dsn");
        options.release = text(args, "release");
        options.environment = text(args, "environment");
        options.dist = text(args, "dist");
        // The struct's own default of 100 serves as the fallback, so that number is kept in one
        // place.
        options.maxBreadcrumbs = static_cast<int>(integer(args, "maxBreadcrumbs", options.maxBreadcrumbs));
        result.success(m_client->start(options));
    } else if (method == u"close") {
        m_client->close();
        result.success();
    } else if (method == u"isEnabled") {
        result.success(m_client->isEnabled());
    } else if (method == u"captureEvent") {
        SentryEvent event;
        event.message = text(args, "message");
        event.level = text(args, "level");
        event.logger = text(args, "logger");
        event.exceptionType = text(args, "exceptionType");
        event.exceptionValue = text(args, "exception");
        event.stackTrace = text(args, "stackTrace");
        event.timestamp = moment(args, "timestamp");
        const EncodableValue *responseValue = field(args, "response");
        // Without a map under "response" the optional stays unset, which keeps "no response" apart
        // from a response with empty fields.
        if (const EncodableMap *response = responseValue ? responseValue->getIf<EncodableMap>() : nullptr) {
            event.response = SentryResponseContext{text(response, "method"), text(response, "path"),
                                                   static_cast<int>(integer(response, "statusCode")),
                                                   textMap(response, "headers"), integer(response, "bodySize")};
        }
        result.success(idOrNull(m_client->captureEvent(event)));
    } else if (method == u"addBreadcrumb") {
        SentryBreadcrumb crumb;
        crumb.message = text(args, "message");
        crumb.category = text(args, "category");
        crumb.type = text(args, "type");
        // Assigned only when given, so a breadcrumb without a level keeps the struct's "info".
        if (const QString level = text(args, "level"); !level.isEmpty())
            crumb.level = level;
        crumb.timestamp = moment(args, "timestamp");
        crumb.data = textMap(args, "data");
        m_client->addBreadcrumb(crumb);
        result.success();
    } else if (method == u"setUser") {
        // A null argument gives three empty texts, which is the form of an empty user, so clearing
        // needs no branch of its own.
        m_client->setUser({text(args, "id"), text(args, "email"), text(args, "name")});
        result.success();
    } else if (method == u"captureFeedback") {
        result.success(idOrNull(m_client->captureFeedback(
            {text(args, "message"), text(args, "email"), text(args, "name"), text(args, "associatedEventId")})));
    } else if (method == u"addNavigationBreadcrumb") {
        // Built here rather than by the caller, so navigation entries share one category, type and
        // set of keys. The message stays empty and the time is that of the call.
        SentryBreadcrumb crumb;
        crumb.category = QStringLiteral("navigation");
        crumb.type = QStringLiteral("navigation");
        crumb.timestamp = QDateTime::currentDateTimeUtc();
        // Tested after scrubbing, so a "from" made up of nothing but a query string is left out as
        // well.
        if (const QString from = scrubPath(text(args, "from")); !from.isEmpty())
            crumb.data.insert(QStringLiteral("from"), from);
        // Inserted even when empty, unlike "from". A target of "/chat?id=5" is kept as "/chat".
        crumb.data.insert(QStringLiteral("to"), scrubPath(text(args, "to")));
        // The argument is called "action", but it is stored under the key "state".
        if (const QString action = text(args, "action"); !action.isEmpty())
            crumb.data.insert(QStringLiteral("state"), action);
        m_client->addBreadcrumb(crumb);
        result.success();
    } else {
        result.notImplemented();
    }
}

}  // namespace dorvo::plugins
