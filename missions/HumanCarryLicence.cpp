/*
 * Enforces the rule for the load being carried. Init finds the player's vehicle, tells it that it
 * is carrying and at what limit, and shows the indicators that belong to the licence. onFrame then
 * moves the speed needle and updates the licence's own measure: heat for E, a countdown or
 * speeding for H, and none for B and C. When the measure runs out, fail() reports to the
 * GameEngine. Init must have found a vehicle before onFrame runs, because each frame needs it.
 */
#include "missions/HumanCarryLicence.h"

#include <algorithm>

#include "missions/GameEngine.h"
#include "missions/missions_util.h"
#include "platform/physics/physics_scene.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "vehicle/VehicleController.h"

namespace snow {

namespace {
void setActive(const Ref<SceneObject>& o, bool on) {
  if (SceneObject* s = o.get()) s->setActive(on);
}
// The bar's parent is the frame that gets shown or hidden; null when the bar is unset or has no
// parent.
SceneObject* frameOf(const Ref<Image>& bar) {
  Image* i = bar.get();
  Transform* p = i ? i->transform().parent() : nullptr;
  return p ? &p->sceneObject() : nullptr;
}
// A ray "unlimited in length": far beyond any map, short enough for the physics to stay exact.
constexpr float kSunRayLength = 1.0e5f;
// km/h: the speed comes from the body's m/s in float, so exactly twice the limit may read a
// few millionths above it; the rule is strictly above, so that reading must not count.
constexpr float kSpeedReadingSlack = 1.0e-3f;
}  // namespace

void HumanCarryLicence::describe(ClassBuilder<HumanCarryLicence>& b) {
  b.field("Ambulance", &HumanCarryLicence::Ambulance)
      .field("SpeedLimitObject", &HumanCarryLicence::SpeedLimitObject)
      .field("PaitentLife", &HumanCarryLicence::PaitentLife)
      .field("ExplosionHeat", &HumanCarryLicence::ExplosionHeat)
      .field("VelocityNeedle", &HumanCarryLicence::VelocityNeedle)
      .field("NeedleLimit", &HumanCarryLicence::NeedleLimit)
      .field("SpeedLimit", &HumanCarryLicence::SpeedLimit, rule::minimum(0))
      .field("VelocityHolder", &HumanCarryLicence::VelocityHolder)
      .field("_car", &HumanCarryLicence::_car)
      .field("FailFiller", &HumanCarryLicence::FailFiller, rule::range(0, 1))
      .field("FailBar", &HumanCarryLicence::FailBar)
      .field("HeatIcon", &HumanCarryLicence::HeatIcon)
      .field("PatientLifeTime", &HumanCarryLicence::PatientLifeTime)
      .field("patientLifeStart", &HumanCarryLicence::patientLifeStart)
      .field("Licence", &HumanCarryLicence::Licence)
      .field("Sun", &HumanCarryLicence::Sun)
      .field("Ray", &HumanCarryLicence::Ray)
      .field("_lm", &HumanCarryLicence::_lm)
      .operation("Init", &HumanCarryLicence::Init);
}

void HumanCarryLicence::onFirstFrame() {
  started_ = true;
  Init();
}

void HumanCarryLicence::onActivate() {
  // The first activation comes before the spawner has shown the vehicle: the first frame sets up.
  if (started_) Init();
}

// Runs on the first frame, on later activations and as an operation, so it looks the vehicle up
// afresh and starts the heat or speeding measure from 0.
void HumanCarryLicence::Init() {
  SceneObject* player = scene().findWithTag("Player");
  _car = player ? player->getComponent<VehicleController>() : nullptr;
  VehicleController& car = need(_car, "_car (the VehicleController of the object tagged \"Player\")");
  car.carrying = true;
  car.speedLimit = SpeedLimit;
  SceneObject* frame = frameOf(FailBar);
  auto showFrame = [&](bool on) {
    if (frame) frame->setActive(on);
  };
  switch (Licence) {
    case Licences::C:
      showFrame(false);
      setActive(SpeedLimitObject, false);
      setActive(PaitentLife, false);
      setActive(ExplosionHeat, false);
      break;
    case Licences::E:
      showFrame(true);
      setActive(SpeedLimitObject, false);
      setActive(PaitentLife, false);
      setActive(ExplosionHeat, true);
      FailFiller = 0;
      break;
    case Licences::H:
      showFrame(true);
      if (Ambulance) {
        setActive(SpeedLimitObject, false);
        setActive(ExplosionHeat, false);
        // The time left now becomes the full bar: starting from 120 s, 30 s left later shows a
        // quarter.
        patientLifeStart = PatientLifeTime;
        setActive(PaitentLife, true);
      } else {
        setActive(SpeedLimitObject, true);
        setActive(PaitentLife, false);
        setActive(ExplosionHeat, false);
        FailFiller = 0;
      }
      break;
    // B leaves the indicators as they are.
    case Licences::B: break;
  }
}

void HumanCarryLicence::fail() {
  // Searched for on each call; without a GameEngine the failure has no effect.
  if (GameEngine* ge = scene().findFirst<GameEngine>()) ge->LevelFailed();
}

void HumanCarryLicence::onFrame() {
  VehicleController& car = need(_car, "_car");
  float v = car.speed();
  float dt = time().deltaTime();
  if (RectTransform* needle = VelocityNeedle.get()) {
    // Full scale is three times the limit: with a limit of 40 and NeedleLimit 300, 80 km/h puts
    // the needle at 200. A limit of 0 would divide by zero, so the needle goes to its end instead.
    float x = SpeedLimit > 0 ? NeedleLimit * v / (SpeedLimit * 3) : NeedleLimit;
    // The min and max keep the bounds in order when NeedleLimit is negative.
    x = std::clamp(x, std::min(0.0f, NeedleLimit), std::max(0.0f, NeedleLimit));
    needle->setAnchoredPosition({x, VelocityHolder.y});
  }
  switch (Licence) {
    case Licences::E: {
      Vec3 sun = need(Sun, "Sun").position();
      Vec3 carPos = car.transform().position();
      // Aims 1 m above the vehicle's origin.
      Vec3 to = carPos + Vec3{0, 1, 0} - sun;
      bool lit = false;
      if (float len = to.length(); len > 0) {
        auto hit = scene().physics().raycast(sun, to / len, kSunRayLength, static_cast<std::uint32_t>(_lm));
        // Lit only when the ray from the sun reports the vehicle's own object; another object in
        // the way, or no hit at all, counts as shade.
        lit = hit && hit->object == &car.sceneObject();
      }
      if (lit) {
        if (SceneObject* ray = Ray.get()) {
          ray->setActive(true);
          // One hundredth of the way towards the sun: with the sun 500 m off, the ray object sits
          // 5 m from the vehicle, facing it.
          ray->transform().setPosition(carPos + (sun - carPos) * 0.01f);
          ray->transform().lookAt(carPos);
        }
        // A full minute of sun fills the bar and half a minute of shade empties it. After 30 s of
        // sun it stands at 0.5, and 15 s of shade brings it back to 0.
        FailFiller += dt / 60;
        if (Image* icon = HeatIcon.get()) icon->color = kSunColor;
      } else {
        setActive(Ray, false);
        FailFiller -= dt / 30;
        if (Image* icon = HeatIcon.get()) icon->color = kShadeColor;
      }
      FailFiller = std::clamp(FailFiller, 0.0f, 1.0f);
      // The exact comparison works because the clamp above returns 1 itself for anything larger.
      if (FailFiller == 1) fail();
      if (Image* bar = FailBar.get()) bar->setFillAmount(FailFiller);
      break;
    }
    case Licences::H:
      if (Ambulance) {
        PatientLifeTime -= dt;
        if (Image* bar = FailBar.get())
          bar->setFillAmount(patientLifeStart > 0 ? PatientLifeTime / patientLifeStart : 0);
        // The time keeps falling below 0, so fail() is called again on each further frame.
        if (PatientLifeTime <= 0) fail();
      } else {
        // With a limit of 40, speeding starts above 80 km/h. It fills the bar in 2 s, and driving
        // slower drains a full bar in 10 s.
        if (v > 2 * SpeedLimit + kSpeedReadingSlack) FailFiller += dt * 0.5f;
        else FailFiller -= dt / 10;
        FailFiller = std::clamp(FailFiller, 0.0f, 1.0f);
        if (Image* bar = FailBar.get()) bar->setFillAmount(FailFiller);
        if (FailFiller >= 1) fail();
      }
      break;
    case Licences::B:
    case Licences::C: break;
  }
}

}  // namespace snow
