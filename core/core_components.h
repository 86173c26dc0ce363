#pragma once

namespace snow {
class ComponentRegistry;
/// Start-up and scene flow.
void registerCoreComponents(ComponentRegistry& registry);
}  // namespace snow
