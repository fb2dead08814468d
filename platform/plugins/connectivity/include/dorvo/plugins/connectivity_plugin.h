#pragma once

#include <dorvo/engine/event_channel.h>
#include <dorvo/engine/plugin_registry.h>

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace dorvo::plugins {

/// Where the connection kinds come from: the network information backend, or a fake in tests.
class ConnectivitySource {
public:
    virtual ~ConnectivitySource() = default;
    /// The kinds of the current connections ("wifi", "ethernet", "mobile", "bluetooth", "vpn",
    /// "other"), or only "none" when offline.
    virtual QStringList currentKinds() const = 0;
    /// Called whenever the kinds may have changed.
    virtual void setOnChange(std::function<void()> onChange) = 0;
};

/// The kinds QNetworkInformation reports. No backend, or a backend that cannot tell, counts as
/// online ("other"): a machine is never reported offline on a guess.
std::unique_ptr<ConnectivitySource> networkInformationSource();

/// Serves "ai.dorvo/connectivity" (method check → list of kind texts) and the event channel
/// "ai.dorvo/connectivity_status", which sends the list on every change while someone listens.
class ConnectivityPlugin final : public engine::Plugin {
public:
    /// The method channel's name.
    static constexpr const char *kChannel = "ai.dorvo/connectivity";
    /// The event channel's name.
    static constexpr const char *kStatusChannel = "ai.dorvo/connectivity_status";

    /// Creates the plugin on the registrar's messenger over the network information backend.
    static void registerWithRegistrar(engine::PluginRegistrar *registrar);

    /// Serves both channels on `messenger` with the kinds of `source`.
    ConnectivityPlugin(engine::BinaryMessenger *messenger, std::unique_ptr<ConnectivitySource> source);
    ~ConnectivityPlugin() override;
    ConnectivityPlugin(const ConnectivityPlugin &) = delete;
    ConnectivityPlugin &operator=(const ConnectivityPlugin &) = delete;

private:
    void sendChange();

    QPointer<engine::BinaryMessenger> m_messenger;
    std::unique_ptr<ConnectivitySource> m_source;
    std::optional<engine::EventSink> m_sink;
    QStringList m_lastSent;
};

}  // namespace dorvo::plugins
