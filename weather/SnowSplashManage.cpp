#include "weather/SnowSplashManage.h"

#include <algorithm>
#include <cmath>

#include "platform/time.h"
#include "vehicle/VehicleController.h"

namespace snow {

namespace {

void setSnow(const Ref<Material>& m, float cover) {
  if (Material* mat = m.get()) mat->setFloat(material_property::kSnow, cover);
}

}  // namespace

void SnowSplashManage::describe(ClassBuilder<SnowSplashManage>& b) {
  b.field("_body", &SnowSplashManage::_body)
      .field("_wheels", &SnowSplashManage::_wheels)
      .field("_alternates", &SnowSplashManage::_alternates)
      .field("snowing", &SnowSplashManage::snowing)
      .field("_car", &SnowSplashManage::_car)
      .field("snowingLimit", &SnowSplashManage::snowingLimit, rule::range(0, 1))
      .field("_bodyCount", &SnowSplashManage::_bodyCount, rule::range(0, 1))
      .field("_wheelCount", &SnowSplashManage::_wheelCount, rule::range(0, 1))
      .operation("startSnow", &SnowSplashManage::startSnow)
      .check([](const SnowSplashManage& m, std::vector<FieldProblem>& problems) {
        // Clear weather holds the body at the limit: a cover above it would shrink at the start.
        if (m._bodyCount > m.snowingLimit)
          problems.push_back({"_bodyCount", "starting body cover " + formatFloat(m._bodyCount) +
                                                " is above snowingLimit " + formatFloat(m.snowingLimit) +
                                                ": covers never decrease"});
      });
}

void SnowSplashManage::startSnow() {
  snowing = true;
  setEnabled(true);
}

void SnowSplashManage::ApplyWheel(Material& wheel) {
  _wheels = &wheel;
  wheel.setFloat(material_property::kSnow, 0);
}

void SnowSplashManage::setBody(float cover) {
  setSnow(_body, cover);
  for (const Ref<Material>& m : _alternates) setSnow(m, cover);
}

void SnowSplashManage::onFirstFrame() {
  setBody(0);
  setSnow(_wheels, 0);
}

void SnowSplashManage::onFrame() {
  float dt = time().deltaTime();
  float r = 0;
  if (const VehicleController* car = _car.get(); car && car->maxSpeed > 0) r = car->speed() / car->maxSpeed;
  // A speed the simulation could not make sense of gathers nothing, and snow never melts here.
  if (!std::isfinite(r) || r < 0) r = 0;

  if (_wheelCount < 1) _wheelCount += dt * r;
  _wheelCount = clamp01(_wheelCount);
  setSnow(_wheels, _wheelCount);

  float top = snowing ? 1.0f : std::clamp(snowingLimit, 0.0f, 1.0f);
  _bodyCount += snowing ? dt / kSnowfallSeconds : dt * r;
  _bodyCount = std::clamp(_bodyCount, 0.0f, top);
  setBody(_bodyCount);

  if (_bodyCount == top && _wheelCount == 1) setEnabled(false);
}

void SnowSplashManage::onDestroyed() {
  // The materials are the content's and outlive the scene: the next scene starts them clean.
  setBody(0);
  setSnow(_wheels, 0);
}

}  // namespace snow
