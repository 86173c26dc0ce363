#pragma once

namespace snow {

class ComponentRegistry;

class InputActions;

/// Registers the engine's own component classes (user interface, physics, audio...), its asset
/// kinds and the input actions its controls read (driving, walking).
void registerPlatformComponents(ComponentRegistry& registry);
/// The input actions alone, for a bare input table.
void declarePlatformInput(InputActions& actions);

}  // namespace snow
