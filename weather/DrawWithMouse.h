#pragma once
// Track painters that press brushes into snow surfaces' height maps under wheels, a walking
// player or a hook. A snow surface is an object tagged "Displacer" with a mesh collider and a
// mesh renderer whose material has "_HeightMap"; every painter that touches it shares the one
// painted map (SnowHeightMap).
#include <memory>
#include <string>
#include <vector>

#include "platform/component_type.h"
#include "platform/render/material.h"
#include "platform/routine.h"
#include "weather/SnowHeightMap.h"

namespace snow {

class CharacterController;
class Transform;
class VehicleController;
class WheelCollider;

/// The last ray hit a painter took.
struct TrackHit {
  Vec3 point;
  Vec2 textureCoord;
  Ref<SceneObject> object;
  static void describe(ClassBuilder<TrackHit>& b);
};

/// What the two render-texture painters share: surfaces, sampling and the brush material.
class TrackPainter : public Component {
 public:
  std::vector<Ref<WheelCollider>> Wheels;
  Ref<CharacterController> Person;
  Ref<Transform> hook;
  /// The brush's shader kind: the brush material is made from it.
  std::string _drawShader = std::string(kBrushShader);
  Ref<RenderTexture> _splatmap;
  Ref<Material> _snowMaterial;
  Ref<Material> _drawMaterial;
  TrackHit _hit;
  float _brushSize = 1;
  float _brushStrength = 0.5f;
  Ref<SceneObject> target;
  bool work = false;

  static constexpr std::string_view kBrushShader = "SnowBrush";
  static constexpr const char* kDisplacerTag = "Displacer";
  /// m: a person's footprints scatter this far from where they stand.
  static constexpr float kPersonScatter = 0.35f;
  /// m: "unlimited" for a ray straight down.
  static constexpr float kRayLength = 1e5f;

  /// Attaches the painter to the surface in `target`.
  void Init();
  /// How far the snow is pressed where the last ray hit (0 off a painted surface).
  float pressedAtHit() const;
  /// Sets `work` and starts a painting routine at once.
  void startPaint();
  /// Its routines end with it: the next activation starts painting afresh.
  void onDeactivate() override { work = false; }

 protected:
  template <class C>
  static void describeShared(ClassBuilder<C>& b);
  virtual Routine drawRutin() = 0;
  /// Casts down from `from`; a texture coordinate where this point is to be stamped. The first
  /// touch of another surface attaches to it and stamps nothing.
  std::optional<Vec2> sample(Vec3 from, bool grounded);
  /// Where a person or hook painter samples this time.
  Vec3 bodyPoint();
  bool bodyGrounded() const;
  /// Presses `brushes` into the current height map.
  void press(std::span<const TrackBrush> brushes);
  /// The required references of this painter's kind are set; otherwise one log line.
  bool referencesSet();
  /// The content check: every object tagged "Displacer" can be painted.
  void checkSurfaces(std::vector<FieldProblem>& problems) const;

 private:
  std::unique_ptr<Material> ownMaterial_;
};

/// Stamps one point a frame: each wheel in turn over successive frames, or the person or hook.
/// A wheel painter's brush grows with the vehicle's speed.
class DrawWithMouse : public TrackPainter {
 public:
  Ref<VehicleController> _car;

  /// The wheel painter's brush size at `kmh` with the application's target frame rate `fps`.
  static float brushSizeAt(float kmh, int fps);

  void onAfterFrame() override;
  Routine drawRutin() override;
  static void describe(ClassBuilder<DrawWithMouse>& b);
};

/// Stamps all wheels of a vehicle in one pass a frame, again at each wheel's last contact.
class DrawWithMousePattern : public TrackPainter {
 public:
  void onFrame() override;
  Routine drawRutin() override;
  static void describe(ClassBuilder<DrawWithMousePattern>& b);

 private:
  /// "_Coordinate<i>" as last set, and whether it ever was.
  std::vector<std::optional<Vec2>> slots_;
};

}  // namespace snow
