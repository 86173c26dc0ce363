/*
 * Builds a flock of child boxes once, then moves them in straight lines between two stored points
 * each, a landing spot and a far point in the air. One flag chooses which point every bird heads
 * for. The component is enabled only while there is flying to do: a scare or land call turns it
 * on, and the frame step turns it off once all have arrived.
 */
#include "platform/walking/bird_group.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/shape_renderer.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/transform.h"

namespace snow {

void BirdGroup::describe(ClassBuilder<BirdGroup>& b) {
  b.field("count", &BirdGroup::count, rule::range(0, 200))
      .field("spread", &BirdGroup::spread, rule::minimum(0))
      .field("flightHeight", &BirdGroup::flightHeight, rule::minimum(0))
      .field("flightDistance", &BirdGroup::flightDistance, rule::minimum(0))
      .field("speed", &BirdGroup::speed, rule::minimum(0))
      .field("birdSize", &BirdGroup::birdSize)
      .field("color", &BirdGroup::color)
      .operation("ScareAll", &BirdGroup::scareAll)
      .operation("LandAll", &BirdGroup::landAll)
      .value("scared", [](const BirdGroup& g) { return g.scared(); })
      .value("landed", [](const BirdGroup& g) { return g.landedCount(); });
}

void BirdGroup::onCreate() {
  int n = std::clamp(count, 0, 200);
  // Spots on a sunflower spiral and flights fanned out round the group: the same flock every
  // run, with no draw from the engine's random numbers that a replay depends on.
  constexpr float kGolden = 2.39996323f;
  for (int i = 0; i < n; ++i) {
    float a = kGolden * static_cast<float>(i);
    // The square root spreads the spots evenly over the disc, and the half keeps the outermost
    // inside the spread: 6 birds over 3 m sit from about 0.87 to 2.87 m out.
    float r = spread * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(n));
    Bird bird;
    // Raised by half the box's height so that its underside rests on the group's level.
    bird.spot = {r * std::cos(a), birdSize.y / 2, r * std::sin(a)};
    float out = a * 0.37f + 0.6f;
    // Heights cycle through five steps from 0.8 to 1 times the flight height, so 25 m gives 20 to
    // 25 m. The point is measured from the group's origin, not from the bird's spot.
    bird.away = {flightDistance * std::cos(out), flightHeight * (0.8f + 0.05f * static_cast<float>(i % 5)),
                 flightDistance * std::sin(out)};
    SceneObject& o = scene().createObject("Bird" + std::to_string(i), &sceneObject());
    o.transform().setLocalPosition(bird.spot);
    o.transform().setLocalEulerAngles({0, std::fmod(a * 57.2958f, 360.0f), 0});
    auto& look = o.addComponent<ShapeRenderer>();
    look.size = birdSize;
    look.color = color;
    look.castShadows = false;
    bird.body = &o.transform();
    birds_.push_back(bird);
  }
  // Nothing moves until told to.
  setEnabled(false);
}

void BirdGroup::scareAll() {
  scared_ = true;
  setEnabled(true);
}

void BirdGroup::landAll() {
  scared_ = false;
  setEnabled(true);
}

// Goes by position, within 1 mm of the spot, not by the flag: birds just scared still count until
// a frame moves them.
int BirdGroup::landedCount() const {
  return static_cast<int>(std::count_if(birds_.begin(), birds_.end(), [](const Bird& b) {
    const Transform* t = b.body.get();
    return t && (t->localPosition() - b.spot).lengthSquared() < 1e-6f;
  }));
}

void BirdGroup::onFrame() {
  // A negative or non-finite speed counts as 0, which leaves birds hanging where they are.
  float step = std::max(0.0f, std::isfinite(speed) ? speed : 0.0f) * time().deltaTime();
  bool moving = false;
  for (Bird& b : birds_) {
    Transform* t = b.body.get();
    if (!t) continue;
    Vec3 to = scared_ ? b.away : b.spot;
    Vec3 d = to - t->localPosition();
    float len = d.length();
    // Snapping on the last step prevents overshoot: at 9 m/s and 60 frames a second a step is 0.15
    // m, so a bird 0.1 m away lands exactly.
    if (len <= step || len < 1e-6f) {
      t->setLocalPosition(to);
      continue;
    }
    moving = true;
    t->setLocalPosition(t->localPosition() + d * (step / len));
    // A purely vertical move has no heading, so the bird keeps the one it had.
    if (d.x != 0 || d.z != 0) t->setLocalEulerAngles({0, std::atan2(d.x, d.z) * 57.2958f, 0});
  }
  if (!moving) setEnabled(false);
}

}  // namespace snow
