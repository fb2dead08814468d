/*
 * Answers getAll with the app's name, version and build number. registerWithRegistrar passes in
 * the values compiled into the build, while the constructor accepts others. The handler reads them
 * from the plugin's members on each call, so it must not outlive the plugin.
 */
#include "dorvo/plugins/package_info_plugin.h"

#include <dorvo/engine/method_channel.h>

namespace dorvo::plugins {

void PackageInfoPlugin::registerWithRegistrar(engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<PackageInfoPlugin>(registrar->messenger(), buildVersion(), buildNumber()));
}

QString PackageInfoPlugin::buildVersion()
{
    // QStringLiteral accepts only a string literal, so the build has to define the macro with its
    // quotes.
    return QStringLiteral(DORVO_APP_VERSION);
}

QString PackageInfoPlugin::buildNumber()
{
    return QStringLiteral(DORVO_BUILD_NUMBER);
}

PackageInfoPlugin::PackageInfoPlugin(engine::BinaryMessenger *messenger, QString version, QString buildNumber)
    : m_messenger(messenger), m_version(std::move(version)), m_buildNumber(std::move(buildNumber))
{
    engine::MethodChannel(messenger, QString::fromLatin1(kChannel))
        .setMethodCallHandler([this](const engine::MethodCall &call, const engine::MethodResult &result) {
            if (call.method != QLatin1String("getAll")) {
                result.notImplemented();
                return;
            }
            engine::EncodableMap info;
            info.insert(QStringLiteral("appName"), QStringLiteral("dorvo AI"));
            info.insert(QStringLiteral("version"), m_version);
            info.insert(QStringLiteral("buildNumber"), m_buildNumber);
            result.success(info);
        });
}

PackageInfoPlugin::~PackageInfoPlugin()
{
    // The handler captured this, so it has to be cleared before the members go.
    if (m_messenger)
        engine::MethodChannel(m_messenger, QString::fromLatin1(kChannel)).setMethodCallHandler({});
}

}  // namespace dorvo::plugins
