/*
 * Declares the settings registration hook; a forward declaration of the registry suffices for a
 * reference.
 */
#pragma once

namespace snow {

class ComponentRegistry;

void registerSettingsComponents(ComponentRegistry& r);

}  // namespace snow
