#pragma once

namespace snow {

class ComponentRegistry;

/// Registers the garage's component classes.
void registerGarageComponents(ComponentRegistry& r);

}  // namespace snow
