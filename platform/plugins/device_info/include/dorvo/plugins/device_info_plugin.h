#pragma once

#include <dorvo/engine/plugin_registry.h>
#include <dorvo/engine/encodable_value.h>

#include <QPointer>

namespace dorvo::plugins {

/// Serves "ai.dorvo/device_info" with the method getInfo → a map whose "platform" says which
/// kind it is: "macos" with "model" (the model identifier) and "arch"; any other platform with
/// "prettyName", "kernelVersion" and "arch".
class DeviceInfoPlugin final : public engine::Plugin {
public:
    /// The channel's name.
    static constexpr const char *kChannel = "ai.dorvo/device_info";

    /// Creates the plugin on the registrar's messenger.
    static void registerWithRegistrar(engine::PluginRegistrar *registrar);
    /// The running machine's information, as getInfo answers it.
    static engine::EncodableMap currentDeviceInfo();

    /// Serves the channel on `messenger`.
    explicit DeviceInfoPlugin(engine::BinaryMessenger *messenger);
    ~DeviceInfoPlugin() override;
    DeviceInfoPlugin(const DeviceInfoPlugin &) = delete;
    DeviceInfoPlugin &operator=(const DeviceInfoPlugin &) = delete;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

}  // namespace dorvo::plugins
