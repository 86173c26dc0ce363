#include "weather/weather_components.h"

#include "weather/SnowOnCar.h"

namespace snow {

void registerWeatherComponents(ComponentRegistry& r) { r.add<SnowOnCar>("SnowOnCar"); }

}  // namespace snow
