/*
 * Swaps the player between driving and walking. TogglePlayer only works the vehicle's door, while
 * GetOut and GetIn do the swap itself. They switch the same controls, camera rig, walker and focus
 * settings in opposite senses, so a change to one usually needs its mirror in the other. Each
 * checks its references through requireAll before it changes anything, and wasIn carries the cab
 * view from GetOut over to the next GetIn.
 */
#include "missions/ToggleCarPlayer.h"

#include <cmath>

#include "missions/CameraToggle.h"
#include "missions/DoorScript.h"
#include "missions/missions_util.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics/physics_scene.h"
#include "platform/render/follow_camera.h"
#include "platform/scene.h"
#include "platform/transform.h"
#include "platform/ui/graphics.h"
#include "settings/Settings.h"
#include "vehicle/Egz.h"
#include "vehicle/JoystickUI.h"
#include "vehicle/VehicleController.h"

namespace snow {
namespace {

using K = InputSource::Kind;
constexpr InputSource kCamera[] = {{K::Key, "C", 1}, {K::GamepadButton, "y", 1}};
// GetOut and GetIn share these sources and differ only in their input context.
constexpr InputSource kBoard[] = {{K::Key, "E", 1}, {K::GamepadButton, "x", 1}};
constexpr InputAction kBoarding[] = {
    {"Camera", "cab view or outside view", kCamera, InputContext::Driving},
    {"GetOut", "get out (below walking pace)", kBoard, InputContext::Driving},
    {"GetIn", "get back in", kBoard, InputContext::OnFoot},
};

/// The world position of the transform (or component's transform) in field `name` of `c`.
const Transform* transformField(Component& c, const char* name) {
  // The crane is held as a plain Component, so its parts are reached by field name. Renaming such
  // a field gives null here, not a build error.
  const FieldInfo* f = c.type().field(name);
  if (!f || !f->readObject) return nullptr;
  Object* o = f->readObject(f->in(c));
  if (auto* t = dynamic_cast<Transform*>(o)) return t;
  if (auto* comp = dynamic_cast<Component*>(o)) return &comp->transform();
  return nullptr;
}

Image* areaImage(const JoystickUI& joy) {
  RectTransform* area = joy.dinamikJoystickHareketAlani.get();
  return area ? area->sceneObject().getComponent<Image>() : nullptr;
}

}  // namespace

void declareBoardingInput(InputActions& actions) {
  for (const InputAction& a : kBoarding) actions.declare(a);
}

void ToggleCarPlayer::describe(ClassBuilder<ToggleCarPlayer>& b) {
  // Only references that content must set are marked required. The car, drop point and rig may be
  // empty because onFirstFrame looks for them, and GetIn allows for a missing crane.
  b.field("Player", &ToggleCarPlayer::Player, rule::required())
      .field("_playerCar", &ToggleCarPlayer::_playerCar)
      .field("PlayerDropPos", &ToggleCarPlayer::PlayerDropPos)
      .field("CarCamRig", &ToggleCarPlayer::CarCamRig)
      .field("InCarUI", &ToggleCarPlayer::InCarUI, rule::required())
      .field("OutUI", &ToggleCarPlayer::OutUI, rule::required())
      .field("_joy", &ToggleCarPlayer::_joy, rule::required())
      .field("_shift", &ToggleCarPlayer::_shift, rule::required())
      .field("RopePhys", &ToggleCarPlayer::RopePhys, rule::required())
      .field("_crane", &ToggleCarPlayer::_crane)
      .field("wasIn", &ToggleCarPlayer::wasIn)
      .field("_set", &ToggleCarPlayer::_set, rule::required())
      .operation("TogglePlayer", &ToggleCarPlayer::TogglePlayer)
      .operation("GetOut", &ToggleCarPlayer::GetOut)
      .operation("GetIn", &ToggleCarPlayer::GetIn);
}

void ToggleCarPlayer::onFirstFrame() {
  // References set in content win; the searches fill only empty ones. The car comes before the
  // rig, which is read from it.
  if (!_playerCar)
    if (SceneObject* p = scene().findWithTag("Player")) _playerCar = p->getComponent<VehicleController>();
  if (!PlayerDropPos)
    if (SceneObject* d = scene().find("DropPos")) PlayerDropPos = &d->transform();
  // Every vehicle of a map brings its own rig; the one in play is the player's.
  if (!CarCamRig && _playerCar)
    if (FollowCamera* f = _playerCar->followCamera.get()) CarCamRig = &f->sceneObject();
  if (!camera_) camera_ = scene().findFirst<CameraToggle>();
  if (CameraToggle* c = camera_.get()) c->_set = _set;
}

CameraToggle& ToggleCarPlayer::cameraToggle() {
  // Searches again when the first frame found no toggle. Callers get a reference, so a failed
  // search throws here.
  if (!camera_) camera_ = scene().findFirst<CameraToggle>();
  if (CameraToggle* c = camera_.get()) return *c;
  throw NullReferenceError("the scene has no active CameraToggle for " + fieldOf(*this, "the camera toggle"));
}

DoorScript& ToggleCarPlayer::door() {
  // The door found is kept, so the search runs only while door_ is empty.
  if (!door_ && _playerCar) {
    // The vehicle in play names its driver's door on its Egz; a vehicle without one has its
    // door found under its root.
    Transform& root = *_playerCar->transform().root();
    Egz* egz = root.sceneObject().getComponentInChildren<Egz>(true);
    // The cast gives null for an empty _ds or one of another type, and both cases fall through to
    // the search under the root.
    door_ = egz ? dynamic_cast<DoorScript*>(egz->_ds.get()) : nullptr;
    if (!door_) door_ = root.sceneObject().getComponentInChildren<DoorScript>(true);
  }
  if (DoorScript* d = door_.get()) return *d;
  throw NullReferenceError("the player vehicle has no DoorScript (" + fieldOf(*this, "_playerCar") + ")");
}

void ToggleCarPlayer::requireAll(bool out) {
  need(Player, fieldOf(*this, "Player").c_str());
  need(_playerCar, fieldOf(*this, "_playerCar").c_str());
  // GetIn passes false because it never uses the drop point.
  if (out) need(PlayerDropPos, fieldOf(*this, "PlayerDropPos").c_str());
  need(CarCamRig, fieldOf(*this, "CarCamRig").c_str());
  need(InCarUI, fieldOf(*this, "InCarUI").c_str());
  need(OutUI, fieldOf(*this, "OutUI").c_str());
  need(_joy, fieldOf(*this, "_joy").c_str());
  need(_shift, fieldOf(*this, "_shift").c_str());
  need(RopePhys, fieldOf(*this, "RopePhys").c_str());
  need(_set, fieldOf(*this, "_set").c_str());
  // Called only for its error, so a missing camera toggle shows up before the swap begins.
  cameraToggle();
}

void ToggleCarPlayer::TogglePlayer() { door().ToggleDoor(); }

void ToggleCarPlayer::GetOut() {
  requireAll(true);
  RopePhys->setActive(true);
  _shift->setActive(false);
  _joy->work = true;
  InCarUI->setActive(false);
  OutUI->setActive(true);
  // The walker is placed and turned before it is activated below, so it does not appear at its old
  // place.
  Player->transform().setPosition(groundAt(PlayerDropPos->position()));
  // Stepping out facing the way the vehicle faces, whatever way the walker faced last.
  Vec3 ahead = PlayerDropPos->forward();
  // Only the heading is taken, so the walker stays upright on a tilted vehicle. A forward of (1,
  // 0, 0) gives atan2(1, 0) = 1.5708 rad, or 90 degrees about up. A vertical forward has no
  // heading and leaves the rotation alone.
  if (ahead.x != 0 || ahead.z != 0)
    Player->transform().setRotation(Quat::angleAxis(std::atan2(ahead.x, ahead.z) * 57.29578f, Vec3::up()));
  CarCamRig->setActive(false);
  _playerCar->canControl = false;
  Player->setActive(true);
  if (Image* img = areaImage(*_joy)) img->setEnabled(true);
  CameraToggle& cam = cameraToggle();
  // ToggleCamera flips the view and does not set one, hence the test first.
  if (cam.inside()) {
    wasIn = true;
    cam.ToggleCamera();
  }
  _set->GausianDof();
}

Vec3 ToggleCarPlayer::groundAt(Vec3 drop) const {
  // The drop point hangs at the wheels' feet: beside a vehicle on a slope (the side of a snow
  // hole) it lies under the ground, where the capsule would stand trapped below the surface.
  const std::uint32_t vehicle = 1u << static_cast<unsigned>(_playerCar->sceneObject().layer);
  // The ray starts 1.5 m above the drop point and runs 3 m down. The mask leaves out the vehicle's
  // layer so its own body is not taken for ground.
  const auto hit =
      scene().physics().raycast(drop + Vec3{0, kStepOutReach, 0}, Vec3{0, -1, 0}, 2 * kStepOutReach, ~vehicle);
  // A hit can only raise the point: with the drop at y = 2, ground at 2.6 is used, while ground at
  // 1.4 or no hit keeps the drop.
  return hit && hit->point.y > drop.y ? hit->point : drop;
}

void ToggleCarPlayer::GetIn() {
  requireAll(false);
  if (wasIn) cameraToggle().ToggleCamera();
  _shift->setActive(true);
  _joy->work = false;
  InCarUI->setActive(true);
  OutUI->setActive(false);
  Player->setActive(false);
  CarCamRig->setActive(true);
  _playerCar->canControl = true;
  Player->transform().setPosition({0, 0, 0});
  if (Image* img = areaImage(*_joy)) img->setEnabled(false);
  // The rope stays active while the hook is away from home, and also when there is no crane. The
  // crane test must come first because hookHome dereferences it.
  if (_crane && hookHome()) RopePhys->setActive(false);
  _set->BokefDof();
}

bool ToggleCarPlayer::hookHome() const {
  Component& crane = *_crane.get();
  const Transform* hook = transformField(crane, "_Hook");
  const Transform* origin = transformField(crane, "Origin");
  // A crane without either transform counts as home, so GetIn still rests the rope.
  if (!hook || !origin) return true;
  // Squared lengths are compared, which saves a root. An offset of 0.0001 gives 1e-8 against a
  // limit of 1e-10, so the hook must be practically on its origin.
  return (hook->position() - origin->position()).lengthSquared() <= 1e-5f * 1e-5f;
}

}  // namespace snow
