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

}  // namespace

ChannelPreferencesStore::ChannelPreferencesStore(engine::BinaryMessenger *messenger)
    : m_channel(messenger, QString::fromLatin1(preferences_channel::kName))
{
}

QCoro::Task<PreferenceMap> ChannelPreferencesStore::getAll()
{
    return readAll(m_channel);
}

void ChannelPreferencesStore::setString(const QString &key, const QString &value)
{
    write(preferences_channel::kSetString, key, {{"key", key}, {"value", value}});
}

void ChannelPreferencesStore::setDouble(const QString &key, double value)
{
    write(preferences_channel::kSetDouble, key, {{"key", key}, {"value", value}});
}

void ChannelPreferencesStore::remove(const QString &key)
{
    write(preferences_channel::kRemove, key, {{"key", key}});
}

void ChannelPreferencesStore::write(const char *method, const QString &key, engine::EncodableMap arguments) const
{
    const QString name = QString::fromLatin1(method);
    // The key is named in the log; the value is not, because a preference may be private.
    m_channel.invokeMethod(name, std::move(arguments), [name, key](const engine::MethodResponse &response) {
        if (!response.isSuccess())
            appLogger().warning(QStringLiteral("Preferences store: ") + name + QStringLiteral(" of \"") + key +
                                QStringLiteral("\" failed: ") + response.code + QLatin1Char(' ') + response.message);
    });
}

}  // namespace dorvo::shell
