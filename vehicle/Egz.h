#pragma once
#include "platform/component_type.h"

namespace snow {

class ParticleSystem;
class VehicleController;

/// Exhaust smoke and jitter, and the cab rocking with the engine.
class Egz : public Component {
 public:
  /// An axis of a local rotation.
  enum class Type { x, y, z };

  Ref<Transform> _egz;
  /// The exhaust's rest position (local); learnt on the first update while (0, 0, 0).
  Vec3 egzStart;
  /// m of jitter at full engine effect.
  float ShakeAmout = 0.02f;
  Ref<VehicleController> _car;
  /// 0..1: 1 at half engine speed under throttle.
  float _engineEffect = 0;
  Ref<ParticleSystem> _egpart;
  /// The smoke's start colour.
  Color maclor{0, 0, 0, 1};
  Ref<Transform> _BodyBone;
  /// deg.
  Vec3 BodyAngle;
  float startAngle = 0;
  /// The door; boarding opens and closes it through this.
  Ref<Component> _ds;
  Type Axis = Type::x;

  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<Egz>& b);

  /// The engine effect at throttle `throttle` and engine-speed share `rpm`.
  static float engineEffect(float throttle, float rpm);
  /// deg the body leans at the engine's maximum speed.
  static constexpr float kRockDegrees = 4;
};

/// The names of `Egz::Type`, for the fields that hold one.
inline std::vector<std::string> axisNames() { return {"x", "y", "z"}; }
/// `v`'s component on `axis`.
inline float& onAxis(Vec3& v, Egz::Type axis) { return axis == Egz::Type::x ? v.x : axis == Egz::Type::y ? v.y : v.z; }

}  // namespace snow
