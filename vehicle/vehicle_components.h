#pragma once

namespace snow {
class ComponentRegistry;
/// Vehicle controls and machinery.
/// Their classes, and the input actions the controls read.
void registerVehicleComponents(ComponentRegistry& registry);
}  // namespace snow
