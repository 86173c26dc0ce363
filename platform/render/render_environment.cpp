/*
 * Writes the scene's fog, ambient colours and sky tint into the render list.
 */
#include "platform/render/render_environment.h"

#include <cmath>

namespace snow {

namespace {

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

bool RenderEnvironment::fillEnvironment(RenderList& list) const {
  list.fog.enabled = fog;
  list.fog.color = fogColor;
  // Zero, negative or non-finite densities leave the list's own value in place.
  if (std::isfinite(fogDensity) && fogDensity > 0) list.fog.density = fogDensity;
  list.ambient.sky = ambientSky;
  list.ambient.ground = ambientGround;
  if (const Material* sky = skybox.get()) {
    Color tint =
        sky->hasProperty(material_property::kTint) ? sky->getColor(material_property::kTint) : Color{1, 1, 1, 1};
    // Multiplies what the list already holds, so 0.8 under a 0.5 tint becomes 0.4, and a second
    // fill of the same list would tint again.
    list.sky.zenith = times(list.sky.zenith, tint);
    list.sky.horizon = times(list.sky.horizon, tint);
    list.sky.belowHorizon = times(list.sky.belowHorizon, tint);
  }
  return true;
}

}  // namespace snow
