/*
 * Translates crash-reporting calls into method calls on one plugin channel. Each method with data
 * packs it into an EncodableMap, nesting further maps for headers and breadcrumb data, and awaits
 * callPlugin, whose ChannelCallError passes through to the caller. Answers are read leniently: one
 * of an unexpected type becomes false or an empty string. No method here checks whether reporting
 * was started; ChannelCrashReporter does that before it calls.
 */
#include <dorvo/shell/services/channel_call.h>
#include <dorvo/shell/services/crash_reporting_client.h>

namespace dorvo::shell {

using engine::EncodableMap;
using engine::EncodableValue;

namespace {

const QString kChannel = QStringLiteral("ai.dorvo/crash_reporting");

EncodableMap toMap(const QMap<QString, QString> &entries)
{
    EncodableMap map;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

// Gives milliseconds since the Unix epoch, so a moment one and a half seconds after it becomes
// 1500. An invalid date gives an empty value, not a number that could pass for a real moment.
EncodableValue millis(const QDateTime &moment)
{
    return moment.isValid() ? EncodableValue(moment.toMSecsSinceEpoch()) : EncodableValue();
}

QString textOrEmpty(const EncodableValue &value)
{
    const QString *text = value.getIf<QString>();
    return text ? *text : QString();
}

}  // namespace

CrashReportingOptions configureCrashReporting(const QString &dsn, const QString &release)
{
    // The environment is the same for every caller; only dsn and release vary.
    return {dsn, release, QStringLiteral("prod")};
}

ChannelCrashReportingClient::ChannelCrashReportingClient(engine::BinaryMessenger *messenger)
    : m_messenger(messenger)
{
}

QCoro::Task<bool> ChannelCrashReportingClient::start(CrashReportingOptions options)
{
    // Arguments are built before each co_await: GCC 12 rejects string literals inside its full-expression.
    EncodableMap args{{"dsn", options.dsn}, {"release", options.release}, {"environment", options.environment}};
    const EncodableValue answer = co_await callPlugin(m_messenger, kChannel, QStringLiteral("start"), std::move(args));
    // Only a boolean true counts as started. With any other answer ChannelCrashReporter stays off
    // and drops its reports.
    const bool *started = answer.getIf<bool>();
    co_return started && *started;
}

QCoro::Task<void> ChannelCrashReportingClient::close()
{
    co_await callPlugin(m_messenger, kChannel, QStringLiteral("close"));
}

QCoro::Task<QString> ChannelCrashReportingClient::captureEvent(CrashReportEvent event)
{
    EncodableMap args{{"message", event.message},     {"level", event.level},
                      {"logger", event.logger},       {"exceptionType", event.exceptionType},
                      {"exception", event.exception}, {"stackTrace", event.stackTrace},
                      {"timestamp", millis(event.timestamp)}};
    // Without a response the key is left out altogether, unlike timestamp, whose key is present
    // even when its value is empty.
    if (event.response) {
        const CrashResponseContext &response = *event.response;
        args.insert("response", EncodableMap{{"method", response.method},
                                             {"path", response.path},
                                             {"statusCode", response.statusCode},
                                             {"headers", toMap(response.headers)},
                                             {"bodySize", response.bodySize}});
    }
    // An empty string means that no text came back, not that the call failed: a failure throws.
    co_return textOrEmpty(co_await callPlugin(m_messenger, kChannel, QStringLiteral("captureEvent"), args));
}

QCoro::Task<void> ChannelCrashReportingClient::addBreadcrumb(CrashBreadcrumb breadcrumb)
{
    EncodableMap args{{"message", breadcrumb.message},
                      {"category", breadcrumb.category},
                      {"type", breadcrumb.type},
                      {"level", breadcrumb.level},
                      {"timestamp", millis(breadcrumb.timestamp)},
                      {"data", toMap(breadcrumb.data)}};
    co_await callPlugin(m_messenger, kChannel, QStringLiteral("addBreadcrumb"), std::move(args));
}

QCoro::Task<void> ChannelCrashReportingClient::setUser(std::optional<CrashReportUser> user)
{
    // No user is sent as an empty value in place of a map, which keeps it distinct from a user
    // whose fields are all empty strings.
    const EncodableValue args =
        user ? EncodableValue(EncodableMap{{"id", user->id}, {"email", user->email}, {"name", user->name}})
             : EncodableValue();
    co_await callPlugin(m_messenger, kChannel, QStringLiteral("setUser"), args);
}

QCoro::Task<QString> ChannelCrashReportingClient::captureFeedback(CrashFeedback feedback)
{
    // All four keys are sent even when their texts are empty, as email and name are when
    // ChannelCrashReporter was given none.
    EncodableMap args{{"message", feedback.message},
                      {"email", feedback.email},
                      {"name", feedback.name},
                      {"associatedEventId", feedback.associatedEventId}};
    co_return textOrEmpty(co_await callPlugin(m_messenger, kChannel, QStringLiteral("captureFeedback"), std::move(args)));
}

QCoro::Task<void> ChannelCrashReportingClient::addNavigationBreadcrumb(QString from, QString to, QString action)
{
    EncodableMap args{{"from", from}, {"to", to}, {"action", action}};
    co_await callPlugin(m_messenger, kChannel, QStringLiteral("addNavigationBreadcrumb"), std::move(args));
}

}  // namespace dorvo::shell
