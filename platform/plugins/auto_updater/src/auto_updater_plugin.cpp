/*
 * Puts an UpdateChecker behind a method channel, so the app can set the feed address, ask for a
 * check and choose how often checks repeat. registerWithRegistrar() builds the plugin with the
 * version and build number compiled into the program and a presenter that shows message boxes.
 * Calls arrive in handle(), which unpacks the arguments and passes them to the checker. Setting
 * the feed or the interval is answered at once, while a check is answered from the checker's
 * callback.
 */
#include <dorvo/plugins/auto_updater_plugin.h>

namespace dorvo::plugins {

using engine::EncodableMap;
using engine::EncodableValue;

namespace {

// QTimer counts milliseconds in an int: 24 days is the longest interval it can hold.
constexpr qint64 kMaxIntervalSeconds = 24 * 24 * 3600;

// Gives nullptr both for a missing key and for a call whose arguments are not a map, so callers
// test a single pointer.
const EncodableValue *field(const EncodableMap *map, const char *key)
{
    return map ? map->find(EncodableValue(key)) : nullptr;
}

QString statusName(UpdateCheckOutcome::Status status)
{
    switch (status) {
    case UpdateCheckOutcome::Status::Disabled:
        return QStringLiteral("disabled");
    case UpdateCheckOutcome::Status::UpdateAvailable:
        return QStringLiteral("updateAvailable");
    case UpdateCheckOutcome::Status::UpToDate:
        return QStringLiteral("upToDate");
    case UpdateCheckOutcome::Status::Failed:
        // Leaves the switch for the shared return below, which also gives a status outside the
        // enumerators a name.
        break;
    }
    return QStringLiteral("failed");
}

}  // namespace

const QString AutoUpdaterPlugin::channelName = QStringLiteral("ai.dorvo/auto_updater");

void AutoUpdaterPlugin::registerWithRegistrar(engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<AutoUpdaterPlugin>(
        registrar->messenger(), std::make_unique<MessageBoxUpdatePresenter>(registrar->view()), builtVersion(),
        builtBuildNumber()));
}

QString AutoUpdaterPlugin::builtVersion()
{
    return QStringLiteral(DORVO_APP_VERSION);
}

QString AutoUpdaterPlugin::builtBuildNumber()
{
    return QStringLiteral(DORVO_BUILD_NUMBER);
}

AutoUpdaterPlugin::AutoUpdaterPlugin(engine::BinaryMessenger *messenger, std::unique_ptr<UpdatePresenter> presenter,
                                     QString currentVersion, QString currentBuild)
    : m_channel(messenger, channelName),
      m_checker(std::make_unique<UpdateChecker>(std::move(currentVersion), std::move(currentBuild),
                                                std::move(presenter)))
{
    m_channel.setMethodCallHandler(
        [this](const engine::MethodCall &call, engine::MethodResult result) { handle(call, result); });
}

AutoUpdaterPlugin::~AutoUpdaterPlugin()
{
    // The handler holds `this`, so it is taken off the channel before the members it uses are
    // destroyed.
    m_channel.setMethodCallHandler({});
}

void AutoUpdaterPlugin::handle(const engine::MethodCall &call, const engine::MethodResult &result)
{
    const EncodableMap *args = call.arguments.getIf<EncodableMap>();
    if (call.method == u"setFeedURL") {
        const EncodableValue *value = field(args, "feedURL");
        const QString *url = value ? value->getIf<QString>() : nullptr;
        // A missing or non-text address becomes an empty QUrl, which check() reports as
        // "disabled". The call itself still succeeds, so this is also the way to switch checks
        // off.
        m_checker->setFeedUrl(url ? QUrl(url->trimmed()) : QUrl());
        result.success();
    } else if (call.method == u"checkForUpdates") {
        const EncodableValue *value = field(args, "inBackground");
        const bool *background = value ? value->getIf<bool>() : nullptr;
        // The callback keeps its own copy of `result`, because the answer may come long after
        // handle() has returned. Without a true "inBackground" the check counts as one the user
        // asked for.
        m_checker->check(background && *background, [result](const UpdateCheckOutcome &outcome) {
            EncodableMap answer{{"status", statusName(outcome.status)}};
            if (!outcome.version.isEmpty())
                answer.insert("version", outcome.version);
            if (!outcome.error.isEmpty())
                answer.insert("error", outcome.error);
            result.success(answer);
        });
    } else if (call.method == u"setScheduledCheckInterval") {
        const EncodableValue *value = field(args, "interval");
        const qint64 *seconds = value ? value->getIf<qint64>() : nullptr;
        if (!seconds) {
            result.error(QStringLiteral("bad-arguments"), QStringLiteral("interval must be a whole number of seconds"));
            return;
        }
        // Bounding comes before the cast, so a huge value cannot wrap in the int. The upper bound
        // of 2,073,600 s is 2,073,600,000 ms, just under the int limit of 2,147,483,647. A
        // negative interval becomes 0, which stops the timer.
        m_checker->setScheduledInterval(static_cast<int>(qBound<qint64>(0, *seconds, kMaxIntervalSeconds)));
        result.success();
    } else {
        result.notImplemented();
    }
}

}  // namespace dorvo::plugins
