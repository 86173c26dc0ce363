/*
 * Enters the snow and weather component types, and the snow shader kind, in the registry the
 * caller passes in.
 */
#include "weather/weather_components.h"

#include "weather/DrawWithMouse.h"
#include "weather/DynamicDirt.h"
#include "weather/FloorPainter.h"
#include "weather/ProbeWaker.h"
#include "weather/SnowEffectToggle.h"
#include "weather/SnowOnCar.h"
#include "weather/SnowSplashManage.h"
#include "weather/TexturePainter.h"
#include "weather/WeatherEngine.h"
#include "weather/WindBed.h"
#include "weather/snow_shader.h"

namespace snow {

// Each string is the name its type is registered under, given apart from the C++ type, so renaming
// a class leaves the registered name as it was.
void registerWeatherComponents(ComponentRegistry& r) {
  r.add<SnowOnCar>("SnowOnCar");
  r.add<SnowSplashManage>("SnowSplashManage");
  r.add<ProbeWaker>("ProbeWaker");
  r.add<WeatherEngine>("WeatherEngine");
  r.add<WindBed>("WindBed");
  r.add<SnowHeightMap>("SnowHeightMap");
  r.add<DrawWithMouse>("DrawWithMouse");
  r.add<DrawWithMousePattern>("DrawWithMousePattern");
  r.add<DynamicDirt>("DynamicDirt");
  r.add<SnowEffectToggle>("SnowEffectToggle");
  r.add<TexturePainter>("TexturePainter");
  r.add<FloorPainter>("FloorPainter");
  // The shader goes into the registry's separate set of shader kinds.
  r.shaderKinds().add(snowShaderKind());
}

}  // namespace snow
