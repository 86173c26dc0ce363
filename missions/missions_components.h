/*
 * Declares the one call that registers the mission component classes.
 */
#pragma once

namespace snow {

class ComponentRegistry;

void registerMissionsComponents(ComponentRegistry& r);

}  // namespace snow
