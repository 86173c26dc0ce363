/*
 * Runs the winch as a state machine held in the flags Holding, Attached and detached, which
 * GrabHook, AttachDetach and ReleaseHook set. Each onFrame measures Distance, updates the prompts
 * and then takes one branch: carried, hooked on, or loose and reeled home until stowed.
 * onPhysicsStep moves the hook only while it is carried. Cable length is judged as a share of
 * Distance, so the thresholds scale with how far the hook is. A release forced by ropeLimit falls
 * through to the loose branch in the same frame.
 */
#include "vehicle/CranePhysc.h"

#include <algorithm>

#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/time.h"
#include "platform/ui/slider.h"
#include "vehicle/GrapplingHook.h"
#include "vehicle/HookRay.h"

namespace snow {

void CranePhysc::describe(ClassBuilder<CranePhysc>& b) {
  b.field("Car", &CranePhysc::Car)
      .field("_Hook", &CranePhysc::_Hook, rule::required())
      .field("Origin", &CranePhysc::Origin, rule::required())
      .field("HoldPoint", &CranePhysc::HoldPoint, rule::required())
      .field("Holding", &CranePhysc::Holding)
      .field("Attached", &CranePhysc::Attached)
      .field("_grapling", &CranePhysc::_grapling, rule::required())
      .field("detached", &CranePhysc::detached)
      .field("_hookray", &CranePhysc::_hookray, rule::required())
      .field("CranePower", &CranePhysc::CranePower, rule::minimum(0))
      .field("_enginePower", &CranePhysc::_enginePower, rule::minimum(0))
      .field("locked", &CranePhysc::locked)
      .field("HookUI", &CranePhysc::HookUI, rule::required())
      .field("_hookSlider", &CranePhysc::_hookSlider, rule::required())
      .field("gad", &CranePhysc::gad, rule::required())
      .field("ropeLimit", &CranePhysc::ropeLimit, rule::minimum(0))
      .field("_gearEngine", &CranePhysc::_gearEngine)
      .field("engineSounds", &CranePhysc::engineSounds)
      .field("_cableHook", &CranePhysc::_cableHook)
      .field("whoosSounds", &CranePhysc::whoosSounds)
      .field("wheels", &CranePhysc::wheels)
      .field("Distance", &CranePhysc::Distance)
      .field("pulling", &CranePhysc::pulling)
      .operation("GrabHook", &CranePhysc::GrabHook)
      .operation("AttachDetach", &CranePhysc::AttachDetach)
      .operation("ReleaseHook", &CranePhysc::ReleaseHook)
      .check([](const CranePhysc& c, std::vector<FieldProblem>& problems) {
        if (c.gad.size() != 5)
          problems.push_back({"gad", "needs the five prompts, has " + std::to_string(c.gad.size())});
      });
}

void CranePhysc::onFirstFrame() {
  detached = true;
  if (SceneObject* player = scene().findWithTag("Player"))
    if (Rigidbody* body = player->getComponentInParent<Rigidbody>()) Car = body;
  if (Transform* o = Origin.get()) _gearEngine = o->sceneObject().getComponent<AudioSource>();
  if (Rigidbody* h = _Hook.get()) _cableHook = h->sceneObject().getComponent<AudioSource>();
}

bool CranePhysc::lookingAt(const char* tag) const { return need(_hookray, "_hookray")._key == tag; }

float CranePhysc::slider() const { return need(_hookSlider, "_hookSlider").value(); }

void CranePhysc::prompt(std::size_t i, bool on) {
  if (i >= gad.size()) throw NullReferenceError("field gad." + std::to_string(i) + " is not set");
  need(gad[i], "gad").setActive(on);
}

void CranePhysc::showPrompts() {
  const bool wrench = lookingAt("Wrench"), tree = lookingAt("Tree");
  const int none = -1;
  // Which of the elements 1-4 goes with the panel; the others go off.
  int shown = none;
  // The order decides where conditions overlap: a carried hook facing a tree shows 2, and shows 4
  // anywhere else because that case is tested last. While pulling, a loose hook offers no prompt,
  // even at the wrench.
  if (detached && wrench && !pulling) shown = 1;
  else if (tree && !Attached && Holding) shown = 2;
  else if (Attached && wrench) shown = 3;
  else if (!detached && Holding) shown = 4;
  else {
    prompt(0, false);
    return;
  }
  prompt(0, true);
  for (int i = 1; i <= 4; ++i) prompt(static_cast<std::size_t>(i), i == shown);
}

void CranePhysc::setPainter(bool on) {
  // The hook's snow-track painter, where the hook carries one.
  if (Component* painter = need(_Hook, "_Hook").sceneObject().findComponent("DrawWithMouse")) painter->setEnabled(on);
}

void CranePhysc::playMotor(std::size_t clip, float pitch) {
  AudioSource* s = _gearEngine.get();
  if (!s) return;
  AudioClip* want = clip < engineSounds.size() ? engineSounds[clip].get() : nullptr;
  // The clip is swapped only when it differs, so calling this every frame keeps one sound running
  // while the pitch still follows the slider. An index past the end of the list gives a null clip.
  if (s->clip.get() != want) {
    s->stop();
    s->clip = want;
  }
  s->pitch = pitch;
  if (!s->isPlaying()) s->play();
}

void CranePhysc::stopMotor() {
  if (AudioSource* s = _gearEngine.get(); s && s->isPlaying()) s->stop();
}

void CranePhysc::playCable(std::size_t clip) {
  if (AudioSource* s = _cableHook.get(); s && clip < whoosSounds.size() && whoosSounds[clip])
    s->playOneShot(whoosSounds[clip]);
}

void CranePhysc::whoosh() {
  if (whoosSounds.size() < 2) return;
  playCable(static_cast<std::size_t>(engine().randomRange(1, static_cast<int>(whoosSounds.size()))));
}

void CranePhysc::GrabHook() {
  Rigidbody& hook = need(_Hook, "_Hook");
  Transform& origin = need(Origin, "Origin");
  GrapplingHook& rope = need(_grapling, "_grapling");
  hook.setKinematic(true);
  locked = detached = Attached = false;
  Holding = true;
  rope.LaunchHook();
  // Stowing made the hook a child of Origin; here it moves up to Origin's parent, and with Holding
  // set onPhysicsStep places it at HoldPoint.
  hook.transform().setParent(origin.parent());
}

void CranePhysc::AttachDetach() {
  Rigidbody& hook = need(_Hook, "_Hook");
  Slider& s = need(_hookSlider, "_hookSlider");
  SceneObject& panel = need(HookUI, "HookUI");
  const Vec3 at = need(_hookray, "_hookray")._arrachPoint;
  playCable(0);
  // Starting from 0 keeps onFrame from winding until the slider is moved. Clearing Holding below
  // stops onPhysicsStep from drawing the hook back to HoldPoint.
  s.setValue(0);
  panel.setActive(true);
  Holding = false;
  Attached = true;
  locked = false;
  hook.setPosition(at);
}

void CranePhysc::ReleaseHook() {
  Rigidbody& hook = need(_Hook, "_Hook");
  locked = false;
  need(HookUI, "HookUI").setActive(false);
  setPainter(true);
  // Being non-kinematic also marks the hook as still to be stowed: onFrame returns before its stow
  // step when isKinematic is true.
  hook.setKinematic(false);
  Holding = Attached = false;
  detached = true;
}

void CranePhysc::onPhysicsStep() {
  if (Holding) need(_Hook, "_Hook").setPosition(need(HoldPoint, "HoldPoint").position());
}

void CranePhysc::onFrame() {
  Rigidbody& hook = need(_Hook, "_Hook");
  Transform& origin = need(Origin, "Origin");
  GrapplingHook& rope = need(_grapling, "_grapling");
  const float dt = time().deltaTime();
  Distance = distance(origin.position(), hook.transform().position());
  showPrompts();
  if ((Holding || Attached) && Distance > ropeLimit) {
    ReleaseHook();
    playCable(0);
    whoosh();
  }
  if (Holding) {
    // With Distance at 10 m the cable pays out while its rest length is below 4 m, then the motor
    // stops.
    if (rope.restLength() < kPayOutShare * Distance) {
      rope.releaseRope();
      playMotor(0, 1);
    } else {
      stopMotor();
    }
    return;
  }
  if (Attached) {
    const float s = slider();
    if (s > 0) {
      // At 10 m, winding goes on until the rest length is down to 2 m, then the winch locks. The
      // lock holds while the slider is above 0, so once the vehicle has come to 9 m and the
      // threshold drops to 1.8 m, winding and pulling go on together.
      if (rope.restLength() > kTautShare * Distance) {
        rope.hookExtendRetractSpeed = CranePower * s;
        rope.pullRopeBack();
        playMotor(1, 1 + s);
      } else if (!locked) {
        // Runs once per lock: the wheel list is rebuilt, the brakes are released, and at a dt of
        // 0.02 s each wheel gains 110 N·m, against 0.2 N·m per frame from the loop below.
        locked = true;
        wheels.clear();
        for (WheelCollider* w : scene().findAll<WheelCollider>()) {
          wheels.emplace_back(w);
          w->setBrakeTorque(0);
          w->setMotorTorque(w->motorTorque() + kLockTorque * dt);
        }
        for (int i = 0; i < 3; ++i) whoosh();
      }
      if (locked) {
        for (const Ref<WheelCollider>& ref : wheels)
          if (WheelCollider* w = ref.get()) w->setMotorTorque(w->motorTorque() + kPullTorque * dt);
        Rigidbody& car = need(Car, "Car");
        const Vec3 towards = (hook.transform().position() - car.position()).normalized();
        // Scaling by mass makes heavy and light vehicles gain speed alike, and the unit direction
        // keeps distance out of it. With _enginePower 100, 2000 kg, dt 0.02 s and s 0.5 the force
        // is 2000.
        car.addForceAtPosition(towards * (_enginePower * car.mass * dt * s), car.position());
      }
      return;
    }
    // Dropping the lock here makes the next pull gather the wheels and clear their brakes again.
    locked = false;
    if (rope.restLength() < kPayOutShare * Distance) {
      rope.releaseRope();
      playMotor(0, 1);
    } else {
      stopMotor();
    }
    return;
  }
  if (Distance >= kStowDistance) {
    pulling = true;
    // At least at the winch's full speed: the slider's last place, often just above 0 as it
    // was slid back, would leave the hook crawling home at centimetres a second.
    rope.hookExtendRetractSpeed = std::max(rope.hookExtendRetractSpeed, CranePower);
    if (rope.hasRope()) rope.pullRopeBack();
    playMotor(0, 2);
    if (AudioSource* c = _cableHook.get(); c && !c->isPlaying() && c->oneShotsPlaying() == 0) whoosh();
    return;
  }
  if (hook.isKinematic) return;
  hook.setKinematic(true);
  hook.setPosition(origin.position());
  hook.transform().setParent(&origin);
  setPainter(false);
  if (rope.hasRope()) rope.DetachHook();
  stopMotor();
  // Away from the wrench the component switches itself off, so the panel has to go first:
  // showPrompts will not run from onFrame while it is disabled. pulling is still cleared
  // afterwards, which lets prompt 1 return.
  if (!lookingAt("Wrench")) {
    prompt(0, false);
    setEnabled(false);
  }
  pulling = false;
}

}  // namespace snow
