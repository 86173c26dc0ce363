/*
 * Turns throttle and engine speed into one effect value that sets the smoke's opacity and the
 * exhaust's jitter, while engine speed alone sets the body's lean. onFirstFrame must run first, as
 * it finds the vehicle and records the resting angles.
 */
#include "vehicle/Egz.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/engine.h"
#include "platform/render/particle_system.h"
#include "vehicle/gauges.h"

namespace snow {

void Egz::describe(ClassBuilder<Egz>& b) {
  b.field("_egz", &Egz::_egz, rule::required())
      .field("egzStart", &Egz::egzStart)
      .field("ShakeAmout", &Egz::ShakeAmout)
      .field("_car", &Egz::_car)
      .field("_engineEffect", &Egz::_engineEffect)
      .field("_egpart", &Egz::_egpart, rule::required())
      .field("maclor", &Egz::maclor)
      .field("_BodyBone", &Egz::_BodyBone, rule::required())
      .field("BodyAngle", &Egz::BodyAngle)
      .field("startAngle", &Egz::startAngle)
      .field("_ds", &Egz::_ds)
      .field("Axis", &Egz::Axis, axisNames());
}

// Without throttle the effect is a flat 0.25. Under throttle it peaks at mid speed: rpm 0.25 gives
// 0.5, 0.5 gives 1, and both 0 and 1 give 0.
float Egz::engineEffect(float throttle, float rpm) {
  if (!(throttle > 0)) return 0.25f;
  return 1 - 2 * std::fabs(rpm - 0.5f);
}

void Egz::onFirstFrame() {
  _car = vehicleOf(sceneObject());
  maclor = Color(0, 0, 0, 1);
  Transform& bone = need(_BodyBone, "_BodyBone");
  BodyAngle = bone.localEulerAngles();
  startAngle = BodyAngle.x;
}

void Egz::onFrame() {
  const VehicleController& car = need(_car, "_car");
  const float rpm = rpmFraction(car);
  _engineEffect = engineEffect(car.throttleInput(), rpm);
  // Idling leaves a faint 0.01 and the peak gives 0.76; effects under 0.24 go negative and are
  // clamped where the colour is set.
  maclor.a = _engineEffect - 0.24f;
  Transform& pipe = need(_egz, "_egz");
  if (egzStart == Vec3{}) {
    egzStart = pipe.localPosition();
  } else {
    // Below 0 there is no smoke; blending would brighten with a negative opacity.
    need(_egpart, "_egpart").startColor = Color(maclor.r, maclor.g, maclor.b, std::max(0.0f, maclor.a));
    // A point inside the unit ball, drawn by rejection from the cube around it.
    std::uniform_real_distribution<float> unit(-1, 1);
    Vec3 p;
    do p = {unit(engine().random()), unit(engine().random()), unit(engine().random())};
    while (dot(p, p) > 1);
    pipe.setLocalPosition(egzStart + p * (ShakeAmout * _engineEffect));
  }
  // Computed from startAngle rather than added to the last angle, so the lean does not build up:
  // rpm 0.5 gives startAngle plus 2 degrees.
  onAxis(BodyAngle, Axis) = startAngle + kRockDegrees * rpm;
  need(_BodyBone, "_BodyBone").setLocalEulerAngles(BodyAngle);
}

}  // namespace snow
