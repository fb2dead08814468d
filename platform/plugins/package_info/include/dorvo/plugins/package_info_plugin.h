#pragma once

#include <dorvo/engine/plugin_registry.h>

#include <QPointer>
#include <QString>

namespace dorvo::plugins {

/// Serves "ai.dorvo/package_info" with the method getAll → {appName, version, buildNumber}.
class PackageInfoPlugin final : public engine::Plugin {
public:
    /// The channel's name.
    static constexpr const char *kChannel = "ai.dorvo/package_info";

    /// Creates the plugin with this build's version and build number.
    static void registerWithRegistrar(engine::PluginRegistrar *registrar);
    /// This build's version (the project version).
    static QString buildVersion();
    /// This build's build number (the DORVO_BUILD_NUMBER setting).
    static QString buildNumber();

    /// Serves the channel on `messenger` with the given version and build number.
    PackageInfoPlugin(engine::BinaryMessenger *messenger, QString version, QString buildNumber);
    ~PackageInfoPlugin() override;
    PackageInfoPlugin(const PackageInfoPlugin &) = delete;
    PackageInfoPlugin &operator=(const PackageInfoPlugin &) = delete;

private:
    QPointer<engine::BinaryMessenger> m_messenger;
    QString m_version;
    QString m_buildNumber;
};

}  // namespace dorvo::plugins
