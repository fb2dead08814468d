#include <dorvo/engine/plugin_registry.h>

#include <dorvo/engine/binary_messenger.h>

#include "engine_logging.h"

#include <algorithm>

namespace dorvo::engine {

PluginRegistrar::PluginRegistrar(BinaryMessenger *messenger, QWidget *view)
    : messenger_(messenger), view_(view)
{
}

PluginRegistrar::~PluginRegistrar()
{
    while (!plugins_.empty())
        plugins_.pop_back();
}

BinaryMessenger *PluginRegistrar::messenger() const
{
    return messenger_.data();
}

QWidget *PluginRegistrar::view() const
{
    return view_.data();
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin)
{
    if (plugin)
        plugins_.push_back(std::move(plugin));
}

EnginePluginRegistry::EnginePluginRegistry(BinaryMessenger *messenger, QWidget *view)
    : messenger_(messenger), view_(view)
{
}

EnginePluginRegistry::~EnginePluginRegistry()
{
    while (!registrars_.empty())
        registrars_.pop_back();
}

PluginRegistrar *EnginePluginRegistry::registrarForPlugin(const QString &key)
{
    if (hasPlugin(key)) {
        qCCritical(lcEngine) << "Plugin key" << key << "is already registered";
        return nullptr;
    }
    registrars_.emplace_back(key, std::make_unique<PluginRegistrar>(messenger_, view_));
    return registrars_.back().second.get();
}

bool EnginePluginRegistry::hasPlugin(const QString &key) const
{
    return std::any_of(registrars_.begin(), registrars_.end(),
                       [&key](const auto &entry) { return entry.first == key; });
}

QStringList EnginePluginRegistry::pluginKeys() const
{
    QStringList keys;
    for (const auto &entry : registrars_)
        keys << entry.first;
    return keys;
}

}  // namespace dorvo::engine
