#pragma once

#include "dorvo/shell/preferences_store.h"

#include <dorvo/engine/method_channel.h>

namespace dorvo::shell {

/// The preferences plugin's channel and its methods, as both ends spell them.
namespace preferences_channel {
inline constexpr const char *kName = "ai.dorvo/preferences";
inline constexpr const char *kGetAll = "getAll";          ///< no arguments → map of key → text or number
inline constexpr const char *kSetString = "setString";    ///< {"key", "value": text} → true once written and synced
inline constexpr const char *kSetDouble = "setDouble";    ///< {"key", "value": number} → true
inline constexpr const char *kRemove = "remove";          ///< {"key"} → true
}  // namespace preferences_channel

/// App's client of the preferences plugin: the store, reached only over the plugin's channel.
class ChannelPreferencesStore final : public PreferencesStore {
public:
    /// A client on App's end of the channels.
    explicit ChannelPreferencesStore(engine::BinaryMessenger *messenger);

    QCoro::Task<PreferenceMap> getAll() override;
    QCoro::Task<void> setString(const QString &key, const QString &value) override;
    QCoro::Task<void> setDouble(const QString &key, double value) override;
    QCoro::Task<void> remove(const QString &key) override;

private:
    QCoro::Task<void> write(const char *method, const QString &key, engine::EncodableMap arguments) const;

    engine::MethodChannel m_channel;
};

}  // namespace dorvo::shell
