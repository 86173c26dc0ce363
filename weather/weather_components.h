/*
 * Exposes weather component registration without including the registry's or components' headers.
 */
#pragma once

namespace snow {

class ComponentRegistry;

void registerWeatherComponents(ComponentRegistry& r);

}  // namespace snow
