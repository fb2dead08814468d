/*
 * Keeps one registrar per plugin key, and each registrar owns the plugins added to it. The
 * registry passes its messenger and view on to every registrar it creates. Registrars, and the
 * plugins within each, are destroyed in reverse order of their adding, so a later one may still
 * use an earlier one while it is torn down.
 */
#include <dorvo/engine/plugin_registry.h>

#include <dorvo/engine/binary_messenger.h>

#include "engine_logging.h"

#include <QWindow>

#include <algorithm>

namespace dorvo::engine {

PluginRegistrar::PluginRegistrar(BinaryMessenger *messenger, QWindow *view)
    : m_messenger(messenger), m_view(view)
{
}

PluginRegistrar::~PluginRegistrar()
{
    // Popped one by one because a container's own destructor doesn't promise last-to-first order.
    while (!m_plugins.empty())
        m_plugins.pop_back();
}

BinaryMessenger *PluginRegistrar::messenger() const
{
    return m_messenger.data();
}

QWindow *PluginRegistrar::view() const
{
    return m_view.data();
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin)
{
    if (plugin)
        m_plugins.push_back(std::move(plugin));
}

EnginePluginRegistry::EnginePluginRegistry(BinaryMessenger *messenger, QWindow *view)
    : m_messenger(messenger), m_view(view)
{
}

EnginePluginRegistry::~EnginePluginRegistry()
{
    while (!m_registrars.empty())
        m_registrars.pop_back();
}

PluginRegistrar *EnginePluginRegistry::registrarForPlugin(const QString &key)
{
    // A key can be taken only once: a second request gets null, not the existing registrar, so
    // callers must check the result.
    if (hasPlugin(key)) {
        qCCritical(lcEngine) << "Plugin key" << key << "is already registered";
        return nullptr;
    }
    // Each registrar is allocated on its own, so the returned pointer stays valid when the list
    // grows. The registry keeps ownership.
    m_registrars.emplace_back(key, std::make_unique<PluginRegistrar>(m_messenger, m_view));
    return m_registrars.back().second.get();
}

bool EnginePluginRegistry::hasPlugin(const QString &key) const
{
    return std::any_of(m_registrars.begin(), m_registrars.end(),
                       [&key](const auto &entry) { return entry.first == key; });
}

QStringList EnginePluginRegistry::pluginKeys() const
{
    QStringList keys;
    for (const auto &entry : m_registrars)
        keys << entry.first;
    return keys;
}

}  // namespace dorvo::engine
