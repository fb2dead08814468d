#pragma once

#include <dorvo/engine/method_channel.h>
#include <dorvo/engine/plugin_registry.h>

#include <QPointer>
#include <QSettings>
#include <QString>

#include <memory>

namespace dorvo::plugins {

/// The preferences store of the platform: text and number values by key, kept with QSettings in
/// an INI file. It serves the channel "ai.dorvo/preferences" with the methods
/// getAll → {key: text or number}, setString {key, value}, setDouble {key, value} and remove {key},
/// each write answering true once the file has been written.
class PreferencesPlugin final : public engine::Plugin {
public:
    /// The channel's name.
    static constexpr const char *kChannel = "ai.dorvo/preferences";

    /// Creates the plugin on the registrar's messenger with the default file.
    static void registerWithRegistrar(engine::PluginRegistrar *registrar);
    /// "<XDG config directory>/dorvo/preferences.ini".
    static QString defaultFilePath();

    /// Serves the channel on `messenger`, storing into `filePath`.
    PreferencesPlugin(engine::BinaryMessenger *messenger, const QString &filePath);
    ~PreferencesPlugin() override;
    PreferencesPlugin(const PreferencesPlugin &) = delete;
    PreferencesPlugin &operator=(const PreferencesPlugin &) = delete;

private:
    void handle(const engine::MethodCall &call, const engine::MethodResult &result);
    engine::EncodableMap readAll();
    void finishWrite(const engine::MethodResult &result);

    QPointer<engine::BinaryMessenger> m_messenger;
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace dorvo::plugins
