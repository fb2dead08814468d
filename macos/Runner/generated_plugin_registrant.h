#pragma once

namespace dorvo::engine {
class PluginRegistry;
}

namespace dorvo::runner {

/// Registers every native plugin with `registry`, each under its own key, in a fixed order.
void RegisterGeneratedPlugins(engine::PluginRegistry *registry);

}  // namespace dorvo::runner
