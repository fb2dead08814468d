/*
 * Turns plugin answers, fetched over named engine channels, into connection kinds, package
 * information and device information, and offers them as providers. setPlatformMessenger() must
 * run before the platform information provider is first read; that provider wraps the messenger in
 * a ChannelPlatformInfo, through which the other providers reach the plugins. Connectivity merges
 * a one-time check with the events of a status channel, and a shared flag decides whether the
 * check's answer still counts. The helpers in the unnamed namespace check the untyped answers: a
 * wrong container throws, while unusable entries are tolerated.
 */
#include "dorvo/shell/app_state.h"

#include <dorvo/engine/event_channel.h>
#include <dorvo/shell/services/channel_call.h>

#include <algorithm>
#include <stdexcept>

namespace dorvo::shell {

using engine::EncodableList;
using engine::EncodableMap;
using engine::EncodableValue;

namespace {

const QString kConnectivityChannel = QStringLiteral("ai.dorvo/connectivity");
const QString kConnectivityStatusChannel = QStringLiteral("ai.dorvo/connectivity_status");
const QString kPackageInfoChannel = QStringLiteral("ai.dorvo/package_info");
const QString kDeviceInfoChannel = QStringLiteral("ai.dorvo/device_info");

// A function-local static exists from its first use, whatever the initialisation order of other
// globals. The QPointer reads as null again once the messenger is destroyed.
QPointer<engine::BinaryMessenger> &messengerSlot()
{
    static QPointer<engine::BinaryMessenger> messenger;
    return messenger;
}

ConnectionKinds kindsFrom(const EncodableValue &value)
{
    const auto *list = value.getIf<EncodableList>();
    if (!list)
        throw std::runtime_error("the connectivity plugin answered something other than a list");
    ConnectionKinds kinds;
    for (const EncodableValue &entry : *list) {
        if (const auto *name = entry.getIf<QString>())
            kinds.push_back(connectionKindFromName(*name));
    }
    return kinds;
}

// An absent key and a value of another type both give an empty string: a number under
// "buildNumber" is not converted to text.
QString textField(const EncodableMap &map, const char *key)
{
    const EncodableValue *value = map.find(EncodableValue(key));
    const QString *text = value ? value->getIf<QString>() : nullptr;
    return text ? *text : QString();
}

// The result points into `value`, so callers keep the answer in a local for as long as they read
// the map.
const EncodableMap &requireMap(const EncodableValue &value, const char *what)
{
    const auto *map = value.getIf<EncodableMap>();
    if (!map)
        throw std::runtime_error(std::string(what) + " answered something other than a map");
    return *map;
}

/// Cancels the event channel's subscription when the last copy goes.
struct ConnectivitySubscription {
    QPointer<engine::BinaryMessenger> messenger;
    // The messenger may be gone before the last handle; the guarded pointer is then null and the
    // cancel is skipped.
    ~ConnectivitySubscription()
    {
        if (messenger)
            engine::EventChannel(messenger.data(), kConnectivityStatusChannel).cancel();
    }
};

/// Set once a change has arrived: an immediate check that answers later is older news.
struct StreamStart {
    bool changed = false;
};

// Parameters are taken by value because the coroutine can still be suspended after
// buildConnectivity() has returned.
QCoro::Task<void> runImmediateCheck(std::shared_ptr<PlatformInfo> platform, state::StreamSink<ConnectionKinds> sink,
                                    std::shared_ptr<StreamStart> start)
{
    try {
        ConnectionKinds kinds = co_await platform->checkConnectivity();
        // Tested after the await, since a change may arrive meanwhile: if the stream reports
        // Ethernet and the check then answers Wifi, the late Wifi is dropped.
        if (!start->changed)
            sink.add(std::move(kinds));
    } catch (...) {
        // Nobody awaits this task, so the sink is the only way a failed check becomes visible.
        if (!start->changed)
            sink.addError(std::current_exception());
    }
}

void buildConnectivity(state::Ref ref, state::StreamSink<ConnectionKinds> sink)
{
    const std::shared_ptr<PlatformInfo> platform = ref.watch(platformInfoProvider);
    auto start = std::make_shared<StreamStart>();
    // Subscribed before the check, so no change between the two is missed.
    std::shared_ptr<void> subscription = platform->watchConnectivity(
        [sink, start](ConnectionKinds kinds) {
            // Only a list sets the flag; after a stream error, the pending check may still deliver
            // its answer.
            start->changed = true;
            sink.add(std::move(kinds));
        },
        [sink](std::exception_ptr error) { sink.addError(std::move(error)); });
    // The disposer's copy keeps the handle alive; without it the handle would go when this
    // function returns, cancelling the subscription at once.
    ref.onDispose([subscription]() mutable { subscription.reset(); });
    // A QCoro task starts when called and keeps running after its Task object is destroyed, so the
    // check outlives this scope.
    [[maybe_unused]] auto running = runImmediateCheck(platform, sink, start);
}

QCoro::Task<api::PackageInfo> buildPackageInfo(state::Ref ref)
{
    const std::shared_ptr<PlatformInfo> platform = ref.watch(platformInfoProvider);
    co_return co_await platform->packageInfo();
}

QCoro::Task<DeviceInfo> buildDeviceInfo(state::Ref ref)
{
    const std::shared_ptr<PlatformInfo> platform = ref.watch(platformInfoProvider);
    co_return co_await platform->deviceInfo();
}

QCoro::Task<QString> buildUserAgent(state::Ref ref)
{
    // Both dependencies are registered before the first co_await; otherwise the device information
    // would be watched only once the package answer is in.
    ref.watch(packageInfoProvider);
    ref.watch(deviceInfoProvider);
    const api::PackageInfo package = co_await ref.future(packageInfoProvider);
    const DeviceInfo device = co_await ref.future(deviceInfoProvider);
    co_return api::userAgentText(package, device.macos);
}

}  // namespace

// Matching is exact and case-sensitive, so "WiFi" becomes Other. "none" needs its own case: as
// Other, an offline report would count as connected.
ConnectionKind connectionKindFromName(const QString &name)
{
    if (name == QLatin1String("wifi"))
        return ConnectionKind::Wifi;
    if (name == QLatin1String("ethernet"))
        return ConnectionKind::Ethernet;
    if (name == QLatin1String("mobile"))
        return ConnectionKind::Mobile;
    if (name == QLatin1String("bluetooth"))
        return ConnectionKind::Bluetooth;
    if (name == QLatin1String("vpn"))
        return ConnectionKind::Vpn;
    if (name == QLatin1String("none"))
        return ConnectionKind::None;
    return ConnectionKind::Other;
}

// {Wifi, None} gives false, and an empty list gives true.
bool hasConnectivity(const ConnectionKinds &kinds)
{
    return std::find(kinds.begin(), kinds.end(), ConnectionKind::None) == kinds.end();
}

ChannelPlatformInfo::ChannelPlatformInfo(engine::BinaryMessenger *messenger) : m_messenger(messenger) {}

QCoro::Task<ConnectionKinds> ChannelPlatformInfo::checkConnectivity()
{
    const EncodableValue answer = co_await callPlugin(m_messenger, kConnectivityChannel, QStringLiteral("check"));
    co_return kindsFrom(answer);
}

std::shared_ptr<void> ChannelPlatformInfo::watchConnectivity(std::function<void(ConnectionKinds)> onChange,
                                                             std::function<void(std::exception_ptr)> onError)
{
    engine::StreamCallbacks callbacks;
    callbacks.onEvent = [onChange, onError](const EncodableValue &event) {
        // A malformed event, or an exception from `onChange` itself, goes to `onError` instead of
        // escaping into the channel's callback.
        try {
            onChange(kindsFrom(event));
        } catch (...) {
            onError(std::current_exception());
        }
    };
    callbacks.onError = [onError](const engine::MethodResponse &error) {
        onError(std::make_exception_ptr(ChannelCallError(error.code, error.message)));
    };
    engine::EventChannel(m_messenger.data(), kConnectivityStatusChannel).listen({}, std::move(callbacks));
    auto subscription = std::make_shared<ConnectivitySubscription>();
    subscription->messenger = m_messenger;
    return subscription;
}

QCoro::Task<api::PackageInfo> ChannelPlatformInfo::packageInfo()
{
    const EncodableValue answer = co_await callPlugin(m_messenger, kPackageInfoChannel, QStringLiteral("getAll"));
    const EncodableMap &map = requireMap(answer, "the package information plugin");
    co_return api::PackageInfo{textField(map, "version"), textField(map, "buildNumber")};
}

QCoro::Task<DeviceInfo> ChannelPlatformInfo::deviceInfo()
{
    const EncodableValue answer = co_await callPlugin(m_messenger, kDeviceInfoChannel, QStringLiteral("getInfo"));
    const EncodableMap &map = requireMap(answer, "the device information plugin");
    DeviceInfo info;
    info.platform = textField(map, "platform");
    // Only the exact text "macos" fills the model and architecture; with "linux" the optional
    // stays empty, and buildUserAgent() passes it on that way.
    if (info.platform == QLatin1String("macos"))
        info.macos = api::MacDeviceInfo{textField(map, "model"), textField(map, "arch")};
    co_return info;
}

void setPlatformMessenger(engine::BinaryMessenger *messenger)
{
    messengerSlot() = messenger;
}

engine::BinaryMessenger *platformMessenger()
{
    return messengerSlot().data();
}

const state::Provider<std::shared_ptr<PlatformInfo>> platformInfoProvider(
    QStringLiteral("platformInfoProvider"),
    [](state::Ref) -> std::shared_ptr<PlatformInfo> {
        // Also true when the installed messenger has been destroyed. An instance already built
        // keeps its own pointer, so installing another messenger later does not change it.
        if (!messengerSlot())
            throw std::logic_error("the platform information is read before the engine's channels are installed");
        return std::make_shared<ChannelPlatformInfo>(messengerSlot().data());
    },
    state::Lifetime::KeepAlive);

// Sets no lifetime of its own, unlike the KeepAlive providers around it; disposing it ends the
// channel subscription.
const state::StreamProvider<ConnectionKinds> connectivityProvider(QStringLiteral("connectivityProvider"),
                                                                  &buildConnectivity);

const state::Provider<bool> hasConnectivityProvider(QStringLiteral("hasConnectivityProvider"), [](state::Ref ref) {
    return hasConnectivity(ref.watch(connectivityProvider).requireValue());
});

const state::FutureProvider<api::PackageInfo> packageInfoProvider(QStringLiteral("packageInfoProvider"),
                                                                  &buildPackageInfo, state::Lifetime::KeepAlive);

const state::FutureProvider<DeviceInfo> deviceInfoProvider(QStringLiteral("deviceInfoProvider"), &buildDeviceInfo,
                                                           state::Lifetime::KeepAlive);

const state::FutureProvider<QString> userAgentProvider(QStringLiteral("userAgentProvider"), &buildUserAgent,
                                                       state::Lifetime::KeepAlive);

}  // namespace dorvo::shell
