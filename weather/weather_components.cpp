/*
 * Adds the four weather component types to the caller's registry, each under a string that matches
 * its class name exactly.
 */
#include "weather/weather_components.h"

#include "weather/ProbeWaker.h"
#include "weather/SnowOnCar.h"
#include "weather/SnowSplashManage.h"
#include "weather/WeatherEngine.h"

namespace snow {

void registerWeatherComponents(ComponentRegistry& r) {
  r.add<SnowOnCar>("SnowOnCar");
  r.add<SnowSplashManage>("SnowSplashManage");
  r.add<ProbeWaker>("ProbeWaker");
  r.add<WeatherEngine>("WeatherEngine");
}

}  // namespace snow
