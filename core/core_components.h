#pragma once

namespace snow {
class ComponentRegistry;
/// Start-up and scene flow.
/// Their classes, and "Pause", live in every context.
void registerCoreComponents(ComponentRegistry& registry);
}  // namespace snow
