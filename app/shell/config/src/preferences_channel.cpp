#include "dorvo/shell/preferences_channel.h"

#include "dorvo/shell/app_logger.h"

namespace dorvo::shell {

namespace {

// A free function: the coroutine keeps its own copy of the channel, not a pointer to the client.
QCoro::Task<PreferenceMap> readAll(engine::MethodChannel channel)
{
    const engine::MethodResponse response = co_await channel.call(QString::fromLatin1(preferences_channel::kGetAll));
    if (!response.isSuccess())
        throw PreferencesStoreError("preferences store: getAll failed: " +
                                    (response.code + QStringLiteral(" ") + response.message).toStdString());
    const auto *map = response.result.getIf<engine::EncodableMap>();
    if (!map)
        throw PreferencesStoreError("preferences store: getAll answered without a map");
    PreferenceMap values;
    for (const auto &[key, value] : *map) {
        const auto *name = key.getIf<QString>();
        if (!name)
            continue;
        if (const auto *text = value.getIf<QString>())
            values.emplace(*name, *text);
        else if (const auto *number = value.getIf<double>())
            values.emplace(*name, *number);
        else if (const auto *integer = value.getIf<qint64>())
            values.emplace(*name, static_cast<double>(*integer));
        // Other kinds are not ours: a preference is text or a number.
    }
    co_return values;
}

// A failed write is logged here once, whether or not its caller waits for it: most callers drop
// the task. The key is named in the log; the value is not, because a preference may be private.
QCoro::Task<void> writeThrough(engine::MethodChannel channel, QString method, QString key,
                               engine::EncodableMap arguments)
{
    const engine::MethodResponse response = co_await channel.call(method, std::move(arguments));
    if (response.isSuccess())
        co_return;
    const QString failure = QStringLiteral("Preferences store: ") + method + QStringLiteral(" of \"") + key +
                            QStringLiteral("\" failed: ") + response.code + QLatin1Char(' ') + response.message;
    appLogger().warning(failure);
    throw PreferencesStoreError(failure.toStdString());
}

}  // namespace

ChannelPreferencesStore::ChannelPreferencesStore(engine::BinaryMessenger *messenger)
    : m_channel(messenger, QString::fromLatin1(preferences_channel::kName))
{
}

QCoro::Task<PreferenceMap> ChannelPreferencesStore::getAll()
{
    return readAll(m_channel);
}

QCoro::Task<void> ChannelPreferencesStore::setString(const QString &key, const QString &value)
{
    return write(preferences_channel::kSetString, key, {{"key", key}, {"value", value}});
}

QCoro::Task<void> ChannelPreferencesStore::setDouble(const QString &key, double value)
{
    return write(preferences_channel::kSetDouble, key, {{"key", key}, {"value", value}});
}

QCoro::Task<void> ChannelPreferencesStore::remove(const QString &key)
{
    return write(preferences_channel::kRemove, key, {{"key", key}});
}

QCoro::Task<void> ChannelPreferencesStore::write(const char *method, const QString &key,
                                                 engine::EncodableMap arguments) const
{
    return writeThrough(m_channel, QString::fromLatin1(method), key, std::move(arguments));
}

}  // namespace dorvo::shell
