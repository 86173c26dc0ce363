#pragma once
// The camera of the rendering model: a perspective projection for the front end and for code that
// needs to know where something shows on screen.
#include "platform/component_type.h"
#include "platform/render/render_world.h"

namespace snow {

class Scene;

/// Looks along its transform's forward (+Z), up along its up (+Y).
class Camera : public Component, public CameraSource {
 public:
  /// deg, vertical.
  float fieldOfView = 60;
  /// m.
  float nearClip = 0.3f;
  float farClip = 1000;
  /// Smooths the edges of what it sees (drawn with several samples a pixel).
  bool antiAliasing = false;

  /// Width over height of the screen it draws to.
  float aspect() const;
  /// Viewport position of a world point: x and y 0..1 across the screen from the bottom
  /// left when the point is in view, and its depth (m in front of the camera; negative behind).
  Vec3 worldToViewport(Vec3 world) const;
  /// The camera tagged "MainCamera", else the first active camera, or nullptr. Only the
  /// scene's active cameras are asked (its render world's), never the whole scene.
  static Camera* main(const Scene& scene);

  void enterRenderWorld(RenderWorld& world) override { drawn_ = world.addCamera(*this, sceneOrder()); }
  void leaveRenderWorld(RenderWorld& world) override { world.remove(std::exchange(drawn_, 0)); }
  bool isMainCamera() const override;
  bool isLeaving() const override;
  void fillCamera(CameraItem& item, const DrawnPoses& poses) const override;

  static void describe(ClassBuilder<Camera>& b);

 private:
  RenderHandle drawn_ = 0;
};

}  // namespace snow
