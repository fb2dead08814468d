/*
 * Answers getInfo with details of the running machine, gathered anew for each call. The
 * constructor installs the handler and the destructor removes it, both through a short-lived
 * channel object of the same name. The handler captures nothing, since currentDeviceInfo is
 * static.
 */
#include "dorvo/plugins/device_info_plugin.h"

#include <dorvo/engine/method_channel.h>

#include <QSysInfo>

#ifdef Q_OS_MACOS
#include <sys/sysctl.h>
#include <sys/types.h>
#endif

namespace dorvo::plugins {

namespace {

#ifdef Q_OS_MACOS
// Asks twice: the first call, without a buffer, only reports the size needed, and the second fills
// a buffer of that size. A failure in either gives an empty string.
QString sysctlText(const char *name)
{
    size_t size = 0;
    if (sysctlbyname(name, nullptr, &size, nullptr, 0) != 0 || size == 0)
        return {};
    QByteArray buffer(static_cast<qsizetype>(size), '\0');
    if (sysctlbyname(name, buffer.data(), &size, nullptr, 0) != 0)
        return {};
    // Reading from the bare pointer stops at the first null byte, which keeps the terminator out
    // of the text.
    return QString::fromUtf8(buffer.constData());
}
#endif

}  // namespace

void DeviceInfoPlugin::registerWithRegistrar(engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<DeviceInfoPlugin>(registrar->messenger()));
}

engine::EncodableMap DeviceInfoPlugin::currentDeviceInfo()
{
    engine::EncodableMap info;
#ifdef Q_OS_MACOS
    info.insert(QStringLiteral("platform"), QStringLiteral("macos"));
    info.insert(QStringLiteral("model"), sysctlText("hw.model"));
    info.insert(QStringLiteral("arch"), QSysInfo::currentCpuArchitecture());
#else
    info.insert(QStringLiteral("platform"), QSysInfo::productType());
    info.insert(QStringLiteral("prettyName"), QSysInfo::prettyProductName());
    info.insert(QStringLiteral("kernelVersion"), QSysInfo::kernelVersion());
    info.insert(QStringLiteral("arch"), QSysInfo::currentCpuArchitecture());
#endif
    return info;
}

DeviceInfoPlugin::DeviceInfoPlugin(engine::BinaryMessenger *messenger) : m_messenger(messenger)
{
    engine::MethodChannel(messenger, QString::fromLatin1(kChannel))
        .setMethodCallHandler([](const engine::MethodCall &call, const engine::MethodResult &result) {
            if (call.method == QLatin1String("getInfo"))
                result.success(currentDeviceInfo());
            else
                result.notImplemented();
        });
}

DeviceInfoPlugin::~DeviceInfoPlugin()
{
    // The QPointer is null if the messenger was destroyed first, and then there is no handler left
    // to remove.
    if (m_messenger)
        engine::MethodChannel(m_messenger, QString::fromLatin1(kChannel)).setMethodCallHandler({});
}

}  // namespace dorvo::plugins
