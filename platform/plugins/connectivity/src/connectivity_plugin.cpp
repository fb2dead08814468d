/*
 * Reports what kind of network connection the machine has, on request and as a stream of changes.
 * NetworkInformationSource translates Qt's reachability and transport medium into the kind texts.
 * The plugin reads it for each "check" call and again in sendChange() whenever the source signals.
 * m_sink holds the current listener and m_lastSent the list that listener is taken to know, so
 * signals that leave the list as it was send nothing.
 */
#include "dorvo/plugins/connectivity_plugin.h"

#include <dorvo/engine/method_channel.h>

#include <QNetworkInformation>
#include <QObject>

namespace dorvo::plugins {

namespace {

engine::EncodableList toList(const QStringList &kinds)
{
    engine::EncodableList list;
    for (const QString &kind : kinds)
        list.push_back(kind);
    return list;
}

// Reads QNetworkInformation afresh on each query and keeps no kinds itself. It reports exactly one
// kind at a time and never "vpn".
class NetworkInformationSource final : public ConnectivitySource {
public:
    NetworkInformationSource()
    {
        // The default backend does not load here; asking for the reachability feature finds the
        // one that can tell (on Linux the glib backend: online means a route exists).
        if (QNetworkInformation::load(QNetworkInformation::Feature::Reachability))
            m_info = QNetworkInformation::instance();
    }

    ~NetworkInformationSource() override
    {
        // The connections have the QNetworkInformation object as context, and that object outlives
        // this source, so they must be cut by hand. Disconnecting a connection that was never made
        // does nothing.
        QObject::disconnect(m_connections[0]);
        QObject::disconnect(m_connections[1]);
    }

    QStringList currentKinds() const override
    {
        // Null when no backend loaded, and also once the QNetworkInformation object has been
        // destroyed.
        if (!m_info)
            return {QStringLiteral("other")};
        switch (m_info->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            return {QStringLiteral("none")};
        case QNetworkInformation::Reachability::Unknown:
            return {QStringLiteral("other")};
        // Local, site and online reachability all go on to the medium, so a network without
        // internet access still counts as a connection.
        default:
            break;
        }
        switch (m_info->transportMedium()) {
        case QNetworkInformation::TransportMedium::WiFi:
            return {QStringLiteral("wifi")};
        case QNetworkInformation::TransportMedium::Ethernet:
            return {QStringLiteral("ethernet")};
        case QNetworkInformation::TransportMedium::Cellular:
            return {QStringLiteral("mobile")};
        case QNetworkInformation::TransportMedium::Bluetooth:
            return {QStringLiteral("bluetooth")};
        default:
            return {QStringLiteral("other")};
        }
    }

    void setOnChange(std::function<void()> onChange) override
    {
        // Without a backend the callback is dropped: the kind then stays "other" and no change is
        // ever signalled.
        if (!m_info)
            return;
        // Cutting the old connections first makes a new callback replace the earlier one instead
        // of running beside it.
        QObject::disconnect(m_connections[0]);
        QObject::disconnect(m_connections[1]);
        m_connections[0] = QObject::connect(m_info, &QNetworkInformation::reachabilityChanged, m_info,
                                            [onChange] { onChange(); });
        m_connections[1] = QObject::connect(m_info, &QNetworkInformation::transportMediumChanged, m_info,
                                            [onChange] { onChange(); });
    }

private:
    QPointer<QNetworkInformation> m_info;
    QMetaObject::Connection m_connections[2];
};

}  // namespace

std::unique_ptr<ConnectivitySource> networkInformationSource()
{
    return std::make_unique<NetworkInformationSource>();
}

void ConnectivityPlugin::registerWithRegistrar(engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<ConnectivityPlugin>(registrar->messenger(), networkInformationSource()));
}

ConnectivityPlugin::ConnectivityPlugin(engine::BinaryMessenger *messenger, std::unique_ptr<ConnectivitySource> source)
    : m_messenger(messenger), m_source(std::move(source))
{
    // The channel object is a temporary, so the destructor has to name the same channel again to
    // remove the handler.
    engine::MethodChannel(messenger, QString::fromLatin1(kChannel))
        .setMethodCallHandler([this](const engine::MethodCall &call, const engine::MethodResult &result) {
            if (call.method == QLatin1String("check"))
                result.success(toList(m_source->currentKinds()));
            else
                result.notImplemented();
        });
    engine::StreamHandler handler;
    handler.onListen = [this](const engine::EncodableValue &, engine::EventSink sink) -> std::optional<engine::StreamError> {
        m_sink = std::move(sink);
        // Records the starting point without sending it, so the first event is the first change
        // after listening began. A listener that needs the present state asks for it with "check".
        m_lastSent = m_source->currentKinds();
        return std::nullopt;
    };
    handler.onCancel = [this](const engine::EncodableValue &) -> std::optional<engine::StreamError> {
        m_sink.reset();
        return std::nullopt;
    };
    engine::EventChannel(messenger, QString::fromLatin1(kStatusChannel)).setStreamHandler(std::move(handler));
    m_source->setOnChange([this] { sendChange(); });
}

ConnectivityPlugin::~ConnectivityPlugin()
{
    // The callback holds `this` and must be replaced before the members go. The source calls it
    // without testing it, so it gets a function that does nothing rather than an empty one.
    m_source->setOnChange([] {});
    // Null when the messenger was destroyed first; there are then no handlers left to remove.
    if (m_messenger) {
        engine::MethodChannel(m_messenger, QString::fromLatin1(kChannel)).setMethodCallHandler({});
        engine::EventChannel(m_messenger, QString::fromLatin1(kStatusChannel)).setStreamHandler(std::nullopt);
    }
}

// Going from Wi-Fi to cable may signal twice: the first call sends "ethernet", the second finds
// the same list and stops. Going from "wifi" to "none" and back sends two lists, as each differs
// from the one before.
void ConnectivityPlugin::sendChange()
{
    if (!m_sink)
        return;
    // Reachability and medium often change together: one list per real change.
    const QStringList kinds = m_source->currentKinds();
    if (kinds == m_lastSent)
        return;
    // Updated only when a list is really sent; while nobody listens it goes stale, and onListen
    // sets it afresh.
    m_lastSent = kinds;
    m_sink->success(toList(kinds));
}

}  // namespace dorvo::plugins
