/*
 * Declares the single entry point that registers the ad components.
 */
#pragma once

namespace snow {

class ComponentRegistry;

void registerAdsComponents(ComponentRegistry& r);

}  // namespace snow
