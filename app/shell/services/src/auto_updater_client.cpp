/*
 * Asks the platform's updater plugin, over one method channel, to set the feed, check for updates
 * and set the check interval. Each method packs its arguments into a map and awaits callPlugin, so
 * a ChannelCallError passes through to the code awaiting the method. The update check alone reads
 * the answer, turning its loosely typed map into an UpdateCheckResult.
 */
#include <dorvo/shell/services/auto_updater_client.h>
#include <dorvo/shell/services/channel_call.h>

namespace dorvo::shell {

using engine::EncodableMap;
using engine::EncodableValue;

namespace {

const QString kChannel = QStringLiteral("ai.dorvo/auto_updater");

// A missing key and a value that is not a string both give an empty string, so a version sent as
// the number 5 reads as empty.
QString text(const EncodableMap &map, const char *key)
{
    const EncodableValue *value = map.find(EncodableValue(key));
    const QString *string = value ? value->getIf<QString>() : nullptr;
    return string ? *string : QString();
}

}  // namespace

QString defaultUpdateFeedUrl()
{
    return QStringLiteral(DORVO_UPDATE_FEED_URL);
}

ChannelAutoUpdaterClient::ChannelAutoUpdaterClient(engine::BinaryMessenger *messenger)
    : m_messenger(messenger)
{
}

QCoro::Task<void> ChannelAutoUpdaterClient::setFeedUrl(QString url)
{
    // Arguments built before the co_await: GCC 12 rejects string literals inside its full-expression.
    EncodableMap args{{"feedURL", url}};
    co_await callPlugin(m_messenger, kChannel, QStringLiteral("setFeedURL"), std::move(args));
}

QCoro::Task<UpdateCheckResult> ChannelAutoUpdaterClient::checkForUpdates(bool inBackground)
{
    EncodableMap args{{"inBackground", inBackground}};
    const EncodableValue answer =
        co_await callPlugin(m_messenger, kChannel, QStringLiteral("checkForUpdates"), std::move(args));
    UpdateCheckResult result;
    // An answer that is not a map raises no error: the default result goes back.
    const EncodableMap *map = answer.getIf<EncodableMap>();
    if (!map)
        co_return result;
    const QString status = text(*map, "status");
    // Another status text, or none, leaves the status at its default, while version and error are
    // still filled in.
    if (status == u"updateAvailable")
        result.status = UpdateCheckResult::Status::UpdateAvailable;
    else if (status == u"upToDate")
        result.status = UpdateCheckResult::Status::UpToDate;
    else if (status == u"failed")
        result.status = UpdateCheckResult::Status::Failed;
    result.version = text(*map, "version");
    result.error = text(*map, "error");
    co_return result;
}

QCoro::Task<void> ChannelAutoUpdaterClient::setScheduledCheckInterval(int seconds)
{
    EncodableMap args{{"interval", seconds}};
    co_await callPlugin(m_messenger, kChannel, QStringLiteral("setScheduledCheckInterval"), std::move(args));
}

}  // namespace dorvo::shell
