#pragma once

#include <dorvo/api/client/api_client.h>
#include <dorvo/engine/binary_messenger.h>
#include <dorvo/state/providers.h>

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dorvo::shell {

/// The kind of one active connection; `None` alone means offline.
enum class ConnectionKind { Wifi, Ethernet, Mobile, Bluetooth, Vpn, Other, None };
/// One kind per active connection, or only `None`.
using ConnectionKinds = std::vector<ConnectionKind>;

/// The kind named by the connectivity plugin ("wifi", "ethernet", ...); an unknown name is `Other`.
ConnectionKind connectionKindFromName(const QString &name);
/// True unless the list contains `None`.
bool hasConnectivity(const ConnectionKinds &kinds);

/// What the running machine is. Only macOS information is read by the client.
struct DeviceInfo {
    QString platform;                            ///< "macos", "linux", ...
    std::optional<api::MacDeviceInfo> macos;     ///< present for macOS information only
};

/// App's end of the connectivity, package information and device information plugins.
class PlatformInfo {
public:
    virtual ~PlatformInfo() = default;
    /// The current connection kinds.
    virtual QCoro::Task<ConnectionKinds> checkConnectivity() = 0;
    /// Calls `onChange` with each new list until the returned handle is destroyed; `onError` on
    /// a failure of the stream.
    virtual std::shared_ptr<void> watchConnectivity(std::function<void(ConnectionKinds)> onChange,
                                                    std::function<void(std::exception_ptr)> onError) = 0;
    /// The application's version and build number.
    virtual QCoro::Task<api::PackageInfo> packageInfo() = 0;
    /// The running machine's information.
    virtual QCoro::Task<DeviceInfo> deviceInfo() = 0;
};

/// The platform information over the plugins' channels on `messenger` (App's end).
class ChannelPlatformInfo final : public PlatformInfo {
public:
    explicit ChannelPlatformInfo(engine::BinaryMessenger *messenger);

    QCoro::Task<ConnectionKinds> checkConnectivity() override;
    std::shared_ptr<void> watchConnectivity(std::function<void(ConnectionKinds)> onChange,
                                            std::function<void(std::exception_ptr)> onError) override;
    QCoro::Task<api::PackageInfo> packageInfo() override;
    QCoro::Task<DeviceInfo> deviceInfo() override;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
};

/// Installs App's end of the engine's channels for the platform providers (the entry point does,
/// once); without it the platform information provider fails when read.
void setPlatformMessenger(engine::BinaryMessenger *messenger);
/// App's end of the engine's channels, null until the entry point has installed it.
engine::BinaryMessenger *platformMessenger();

/// The platform information the providers below ask (tests override it with a fake).
extern const state::Provider<std::shared_ptr<PlatformInfo>> platformInfoProvider;
/// The connection kinds: first an immediate check, then every change the monitor reports.
extern const state::StreamProvider<ConnectionKinds> connectivityProvider;
/// True unless the current kinds contain `None`; reading it before the kinds are known is an
/// error, and a failure of the kinds' stream is passed on.
extern const state::Provider<bool> hasConnectivityProvider;
/// The application's version and build number, asked once per process.
extern const state::FutureProvider<api::PackageInfo> packageInfoProvider;
/// The machine's information, asked once per process.
extern const state::FutureProvider<DeviceInfo> deviceInfoProvider;
/// The user-agent text of every API request, built from the package and device information.
extern const state::FutureProvider<QString> userAgentProvider;

}  // namespace dorvo::shell
