#pragma once

namespace snow {
class ComponentRegistry;
/// Vehicle controls and machinery.
void registerVehicleComponents(ComponentRegistry& registry);
}  // namespace snow
