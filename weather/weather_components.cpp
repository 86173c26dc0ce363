#include "weather/weather_components.h"

#include "weather/SnowOnCar.h"
#include "weather/WeatherEngine.h"

namespace snow {

void registerWeatherComponents(ComponentRegistry& r) {
  r.add<SnowOnCar>("SnowOnCar");
  r.add<WeatherEngine>("WeatherEngine");
  r.add<ProbeWaker>("ProbeWaker");
}

}  // namespace snow
