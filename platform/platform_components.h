#pragma once

namespace snow {

class ComponentRegistry;

/// Registers the engine's own component classes (user interface, physics, audio...) and asset kinds.
void registerPlatformComponents(ComponentRegistry& registry);

}  // namespace snow
