#pragma once
#include <array>
#include <vector>

#include "platform/asset.h"
#include "platform/component_type.h"

namespace snow {

class AudioSource;
class GrapplingHook;
class HookRay;
class Rigidbody;
class Slider;
class WheelCollider;

/// The recovery vehicle's winch: the hook is taken from the crane, carried to a tree and hooked
/// on; back at the controls the slider winds the cable in and, once it is taut, pulls the
/// vehicle towards the tree. Let go, the hook is reeled home and stowed.
class CranePhysc : public Component {
 public:
  /// m: a loose hook this near the origin is stowed.
  static constexpr float kStowDistance = 0.5f;
  /// Shares of the distance: a carried or slack cable pays out below the first, the winch
  /// locks and pulls once it is wound to the second.
  static constexpr float kPayOutShare = 0.4f;
  static constexpr float kTautShare = 0.2f;
  /// N·m per second the wheels' motor torque gets when the cable locks, and while it pulls.
  static constexpr float kLockTorque = 5500;
  static constexpr float kPullTorque = 10;

  Ref<Rigidbody> Car;
  Ref<Rigidbody> _Hook;
  Ref<Transform> Origin;
  Ref<Transform> HoldPoint;
  bool Holding = false;
  bool Attached = false;
  Ref<GrapplingHook> _grapling;
  bool detached = false;
  Ref<HookRay> _hookray;
  /// m/s: cable wind-in speed at full slider.
  float CranePower = 0;
  /// Pulling force per kg of the vehicle at full slider, applied each frame over its frame time.
  float _enginePower = 0;
  bool locked = false;
  Ref<SceneObject> HookUI;
  Ref<Slider> _hookSlider;
  /// The prompts: 0 the panel, 1 take the hook, 2 hook it on, 3 let go of the hooked hook,
  /// 4 let go of the carried hook.
  std::vector<Ref<SceneObject>> gad;
  /// m: the farthest the hook may be from the origin.
  float ropeLimit = 0;
  Ref<AudioSource> _gearEngine;
  /// 0 reel sound, 1 pulling sound.
  std::vector<Ref<AudioClip>> engineSounds;
  Ref<AudioSource> _cableHook;
  /// 0 hook-on sound, 1 and up cable whooshes.
  std::vector<Ref<AudioClip>> whoosSounds;
  std::vector<Ref<WheelCollider>> wheels;
  /// m between the origin and the hook, this frame.
  float Distance = 0;
  bool pulling = false;

  static void describe(ClassBuilder<CranePhysc>& b);
  void onFirstFrame() override;
  void onFrame() override;
  void onPhysicsStep() override;

  void GrabHook();
  void AttachDetach();
  void ReleaseHook();

 private:
  bool lookingAt(const char* tag) const;
  void showPrompts();
  void prompt(std::size_t i, bool on);
  void setPainter(bool on);
  void playMotor(std::size_t clip, float pitch);
  void stopMotor();
  void playCable(std::size_t clip);
  void whoosh();
  float slider() const;
};

}  // namespace snow
