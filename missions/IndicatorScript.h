#pragma once
// The target icon that leads to the current waypoint, and the mission banner.
#include <string>

#include "platform/asset.h"
#include "platform/audio/audio_source.h"
#include "platform/component_type.h"
#include "platform/render/camera.h"
#include "platform/ui/graphics.h"

namespace snow {

/// The on-screen target icon, clamped to the screen edge when the target is off-screen or behind
/// the camera, and the banner that shows the current message.
class IndicatorScript : public Component {
 public:
  Ref<Transform> ObjectPosition;
  /// The player's view; unset, the scene's main camera.
  Ref<Camera> mainCamera;
  Ref<RectTransform> m_icon;
  Ref<Image> m_iconImage;
  /// How far the target is, beside the icon; made with it.
  Ref<Text> m_distance;
  Ref<Canvas> mainCanvas;
  Vec3 m_cameraOffsetUp, m_cameraOffsetRight, m_cameraOffsetForward;
  Ref<Sprite> m_targetIconOnScreen, m_targetIconOffScreen;
  /// px, the icon's least distance from every screen edge.
  float m_edgeBuffer = 0;
  Vec3 m_targetIconScale = Vec3::one();
  bool ShowDebugLines = false;
  /// Where the icon rests before it flies to a new target.
  Ref<Transform> _startPos;
  /// 0 to 1: progress of the flight.
  float Lerper = 0;
  Ref<Text> QuestText;
  /// The current message in one line that stays while the banner fades.
  Ref<Text> Objective;
  Ref<RawImage> _slider;
  Ref<Image> _bg;
  Color QuestColor{1, 1, 1, 1}, BGColor{1, 1, 1, 1};
  bool _lerping = false;
  Ref<AudioSource> _as;
  /// Assign targets without the banner; set by the mission runner.
  bool _skipWaiting = false;

  void AssingTarget(Ref<SceneObject> _obj);
  void ChangeText(std::string text);
  void ShutDown();
  void _lerpwait() { _lerping = true; }
  void onFirstFrame() override;
  void onFrame() override;
  static void describe(ClassBuilder<IndicatorScript>& b);

  /// Screen pixels of the icon for a viewport point (x, y across the view, z depth), before the
  /// flight: mirrored and pushed to the edge when behind, clamped to the edge buffer.
  static Vec2 clampedScreenPoint(Vec3 viewport, Vec2 screen, float edgeBuffer);
  /// Mirrors a point behind the camera and pushes it onto the top or right edge.
  static Vec3 Vector3Maxamize(Vec3 viewport);
  /// Out of the view: in front of the camera but outside its picture, or behind it.
  static bool offScreen(Vec3 viewport);
  /// Which way on screen the off-screen arrow points for a target at `local` in the camera's
  /// space (x right, y up, z ahead).
  static Vec2 arrowDirection(Vec3 local);
  /// Half-axes of the off-screen arrow's ring, as parts of the screen's width and height.
  static constexpr Vec2 kArrowRing{0.4f, 0.34f};
  /// "80 m", "1.2 km": what the distance label reads for `metres`.
  static std::string distanceText(float metres);

 private:
  void InstainateTargetIcon();
  void UpdateTargetIconPosition();
  void applyColours();
  void showObjective(const std::string& text);
};

}  // namespace snow
